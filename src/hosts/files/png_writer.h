// Saving the screen as an unscaled PNG picture, or any picture of the window's colours.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hosts/files/output_file.h"
#include "machine/screen.h"

namespace hosts::files {

// False when the file cannot be written.
bool writePng(const std::string& path, const machine::Screen& screen);
// Into a file opened already, which its owner then commits; a failure marks the file failed.
void encodePng(OutputFile& file, const machine::Screen& screen);

// `pixels` (0xAARRGGBB, `width` × `height`, row by row, alpha not kept); false when the file cannot
// be written.
bool writePng(const std::string& path, std::span<const std::uint32_t> pixels, int width, int height);

}  // namespace hosts::files
