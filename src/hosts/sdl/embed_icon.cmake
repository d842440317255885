# Writes the PNG file PNG_FILE into the C++ source SOURCE, so the program carries the window's icon
# in itself. Run at build time: cmake -DPNG_FILE=... -DSOURCE=... -P embed_icon.cmake
file(READ "${PNG_FILE}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${SOURCE}" "// The window's icon as a PNG file, written at build time from the painted icons.
#include <cstdint>
#include <span>

#include \"hosts/sdl/window_icon.h\"

namespace hosts::sdl {
namespace {

constexpr std::uint8_t kPng[] = {
    ${bytes}
};

}  // namespace

std::span<const std::uint8_t> windowIconPng() {
    return kPng;
}

}  // namespace hosts::sdl
")
