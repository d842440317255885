// Pictures saved from the window with F12.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "machine/screen.h"

namespace hosts::sdl {

// shellduel-YYYYMMDD-HHMMSS.png for the local time given, or with -2, -3... where `taken` says a
// name is already taken.
std::filesystem::path screenshotName(const std::tm& local,
                                     const std::function<bool(const std::filesystem::path&)>& taken);

// Saves the screen in the folder (the current one when empty) under a name no file has yet.
// Returns the absolute path it was written to, or, with `saved` false, the path it could not be
// written to.
std::filesystem::path saveScreenshot(const machine::Screen& screen, const std::filesystem::path& folder,
                                     bool& saved);

}  // namespace hosts::sdl
