// The 8×8 glyphs of all 256 codes of the PC character set.
#pragma once

#include <array>
#include <cstdint>

namespace machine {

// Eight rows of eight pixels; bit 7 of a row is its leftmost pixel.
using Glyph = std::array<std::uint8_t, 8>;

const Glyph& glyphOf(std::uint8_t code);

}  // namespace machine
