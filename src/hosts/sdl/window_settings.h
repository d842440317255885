// What the player chose for the window.
#pragma once

#include <filesystem>

namespace hosts::sdl {

struct WindowSettings {
    int scale = 0;  // N × 320 wide; 0 for a size that fits the desktop
    bool fullscreen = false;
    bool squarePixels = false;  // 8:5 frame instead of the 4:3 monitor
    bool mute = false;
    // SDL's renderer (OpenGL or whatever SDL picks) instead of the game's own scaling into the
    // window's pixels, which needs no graphics library.
    bool accelerated = false;
    std::filesystem::path screenshotFolder;  // where F12 saves; empty for the current folder
};

}  // namespace hosts::sdl
