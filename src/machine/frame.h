// Turning the screen into colours, for windows and screenshots.
#pragma once

#include <cstdint>
#include <span>

#include "machine/screen.h"

namespace machine {

// Writes screen.width() × 200 pixels as 0xFFRRGGBB, row by row, into out (at least that many).
void renderFrame(const Screen& screen, std::span<std::uint32_t> out);

}  // namespace machine
