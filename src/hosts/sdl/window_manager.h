// Whether the desktop has a window manager that takes a request for fullscreen.
#pragma once

#include <SDL.h>

namespace hosts::sdl {

// False on an X display with no window manager that says it handles fullscreen (a kiosk, a bare X
// session), where a request for fullscreen goes unanswered and the window keeps its size; true
// everywhere else.
bool windowManagerTakesFullscreen(SDL_Window* window);

}  // namespace hosts::sdl
