// Turning the screen into colours, for windows and screenshots.
#pragma once

#include <cstdint>
#include <span>

#include "machine/screen.h"

namespace machine {

// A colour as a frame holds it: 0xFFRRGGBB.
constexpr std::uint32_t argbOf(const Rgb& colour) {
    return 0xFF000000U | (std::uint32_t{colour.r} << 16U) | (std::uint32_t{colour.g} << 8U) |
           std::uint32_t{colour.b};
}

// Writes screen.width() × 200 pixels as 0xFFRRGGBB, row by row, into out (at least that many).
void renderFrame(const Screen& screen, std::span<std::uint32_t> out);

}  // namespace machine
