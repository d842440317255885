// The two ways of putting a frame of the screen into the window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace hosts::sdl {

// The largest window either way can present, across and down: beyond it the picture would cost
// hundreds of megabytes, or the graphics driver fails.
inline constexpr int kLargestOutput = 8192;

class Presenter {
public:
    virtual ~Presenter() = default;

    // Shows the frame (0xFFRRGGBB, `width` × 200) in the largest box of the monitor's shape. With
    // `whole` false only what changed since the last frame need be sent.
    virtual void present(std::span<const std::uint32_t> frame, int width, bool squarePixels, bool whole) = 0;
    // Whether presenting waits for the display's refresh.
    virtual bool vsync() const = 0;
    // The largest output it can present, each side at most kLargestOutput.
    virtual int largestWidth() const = 0;
    virtual int largestHeight() const = 0;
};

// The game scales the frame itself into the window's own pixels, which SDL hands to the display
// as they are: no graphics library is loaded.
std::unique_ptr<Presenter> openSurfacePresenter(SDL_Window* window, std::string& error);

// SDL's renderer: a whole-factor copy drawn by the renderer, smoothed into the box.
std::unique_ptr<Presenter> openRendererPresenter(SDL_Window* window, std::string& error);

}  // namespace hosts::sdl
