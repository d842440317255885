// The window: its size, fullscreen, and the presenter that shows the screen in it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "hosts/sdl/picture_layout.h"
#include "hosts/sdl/presenter.h"
#include "hosts/sdl/window_settings.h"

namespace hosts::sdl {

class Video {
public:
    // None when no window can be opened, with the reason in `error`.
    static std::unique_ptr<Video> open(const WindowSettings& settings, std::string& error);
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // Whether presenting waits for the display's refresh, and how long one refresh lasts.
    bool vsync() const { return presenter_->vsync(); }
    std::chrono::steady_clock::duration refreshPeriod() const { return refreshPeriod_; }

    // The frame (0xFFRRGGBB, `width` × 200) in the largest frame of the monitor's shape that fits
    // the window; `whole` after the window lost its picture, otherwise only changes are sent.
    void present(std::span<const std::uint32_t> frame, int width, bool whole);
    void toggleFullscreen();
    bool fullscreen() const;
    // The size asked for when the window opened, and its size out of fullscreen as last seen.
    WindowSize openingSize() const { return openingSize_; }
    WindowSize windowedSize() const;
    // The window's drawable area in pixels, where the picture is laid out.
    WindowSize outputSize() const;
    // After the window changed size: a window grown past what can be presented is brought back.
    // True when it was.
    bool keepPresentable();

private:
    explicit Video(const WindowSettings& settings) : settings_(settings) {}
    bool openWindow(std::string& error);
    // Fullscreen where no window manager grants it: the window itself covers its display.
    void coverDisplay(bool cover);

    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    WindowSize openingSize_;
    WindowSize windowedSize_;  // out of fullscreen, as last seen before going fullscreen
    bool coversDisplay_ = false;
    SDL_Point windowedPosition_{};  // where the window stood before it covered its display
    std::chrono::steady_clock::duration refreshPeriod_{};
};

}  // namespace hosts::sdl
