// Pictures saved from the window with F12.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "machine/screen.h"

namespace hosts::sdl {

// shellduel-YYYYMMDD-HHMMSS.png for the local time given, or with -2, -3... where `taken` says a
// name is already taken.
std::filesystem::path screenshotName(const std::tm& local,
                                     const std::function<bool(const std::filesystem::path&)>& taken);

struct ShownPicture {
    std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB, row by row
    int width = 0;
    int height = 0;
};

// The screen as a window `outputWidth` × `outputHeight` shows it: its picture box without the bars,
// in the monitor's shape (or with square pixels), scaled as the window scales it. Never smaller than
// the box of a window 320 wide, so a tiny window still saves a picture that can be seen. Nothing
// drawn over the picture (cursor, notes, key help) is in it.
ShownPicture shownPicture(const machine::Screen& screen, int outputWidth, int outputHeight,
                          bool squarePixels);

// Saves the picture in the folder (the current one when empty) under a name no file has yet.
// Returns the absolute path it was written to, or, with `saved` false, the path it could not be
// written to.
std::filesystem::path saveScreenshot(const ShownPicture& picture, const std::filesystem::path& folder,
                                     bool& saved);

}  // namespace hosts::sdl
