// The game's own icon on its window, for task bars and window lists.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>

namespace hosts::sdl {

// The 48-pixel icon as a PNG file, the one the desktop's menu shows, built into the program.
std::span<const std::uint8_t> windowIconPng();

// Gives the window that icon. False, and the window keeps the desktop's own, when it cannot be read.
bool setWindowIcon(SDL_Window* window);

}  // namespace hosts::sdl
