// A rectangle of screen pixels held by value.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

inline constexpr int kMaxImageSide = 64;

// A copy of a screen rectangle: colour numbers 0..3, row by row. Its storage is fixed, so an image
// can live inside a record of fixed size; a capture larger than kMaxImageSide is cut to it.
struct Image {
    int width = 0;
    int height = 0;
    std::array<std::uint8_t, kMaxImageSide * kMaxImageSide> pixels{};

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kMaxImageSide + x)]; }
};

}  // namespace machine
