// The window and how the emulated screen is shown in it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/sdl/window_settings.h"
#include "machine/screen.h"

namespace hosts::sdl {

class Video {
public:
    // None when no window can be opened, with the reason in `error`.
    static std::unique_ptr<Video> open(const WindowSettings& settings, std::string& error);
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    // Whether presenting waits for the display's refresh, and how long one refresh lasts.
    bool vsync() const { return vsync_; }
    std::chrono::steady_clock::duration refreshPeriod() const { return refreshPeriod_; }

    // The screen, in the largest frame of the monitor's shape that fits the window.
    void present(const machine::Screen& screen);
    void toggleFullscreen();

private:
    explicit Video(const WindowSettings& settings) : settings_(settings) {}
    bool openWindow(std::string& error);
    bool prepareSharp(int width, int height);

    WindowSettings settings_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;  // the screen at its own size; a 320-wide screen uses the left half
    SDL_Texture* sharp_ = nullptr;  // the whole-factor copy, smoothed into the box
    int sharpWidth_ = 0;
    int sharpHeight_ = 0;
    int maxTextureWidth_ = 0;  // 0: no limit
    int maxTextureHeight_ = 0;
    bool vsync_ = false;
    std::chrono::steady_clock::duration refreshPeriod_;
    std::vector<std::uint32_t> pixels_ =
        std::vector<std::uint32_t>(machine::kMaxScreenWidth * machine::kScreenHeight);
};

}  // namespace hosts::sdl
