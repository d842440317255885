// The window and how the emulated screen is shown in it.
#include "hosts/sdl/video.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "hosts/sdl/picture_layout.h"
#include "machine/frame.h"

namespace hosts::sdl {
namespace {

constexpr int kDefaultRefreshRate = 60;

}  // namespace

std::unique_ptr<Video> Video::open(const WindowSettings& settings, std::string& error) {
    std::unique_ptr<Video> video(new Video(settings));
    if (!video->openWindow(error)) {
        return nullptr;
    }
    return video;
}

Video::~Video() {
    if (sharp_ != nullptr) {
        SDL_DestroyTexture(sharp_);
    }
    if (frame_ != nullptr) {
        SDL_DestroyTexture(frame_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

bool Video::openWindow(std::string& error) {
    const auto fail = [&error](const std::string& what) {
        error = "no display to open a window on (" + what + "); run with --headless to play without one";
        return false;
    };
    refreshPeriod_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / kDefaultRefreshRate));
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
        // Only drivers that show a window: SDL would otherwise fall back to drawing off screen,
        // where nobody sees the game. Wayland is only tried where a session could have it, so its
        // library prints no complaint of its own.
        const bool waylandPossible =
            std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, waylandPossible ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
    }
    const char* renderDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderDriver != nullptr && std::string_view(renderDriver) == "software" &&
        SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr) {
        // A software picture goes to the window as it is: otherwise SDL loads the whole OpenGL
        // stack once just to show it, which costs the game several times its own memory.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(SDL_GetError());
    }
    SDL_Rect desktop{};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) {
        desktop = {};
    }
    const WindowSize size = initialWindowSize(settings_.scale, settings_.squarePixels, desktop.w, desktop.h);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow("SHELLDUEL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, flags);
    if (window_ == nullptr) {
        return fail(SDL_GetError());
    }
    SDL_SetWindowMinimumSize(window_, machine::kGraphicsWidth / 2, machine::kScreenHeight / 2);

    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_ == nullptr) {
        return fail(SDL_GetError());
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        maxTextureWidth_ = info.max_texture_width;
        maxTextureHeight_ = info.max_texture_height;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
        mode.refresh_rate > 0) {
        refreshPeriod_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / mode.refresh_rate));
    }

    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               machine::kMaxScreenWidth, machine::kScreenHeight);
    if (frame_ == nullptr) {
        return fail(SDL_GetError());
    }
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    return true;
}

bool Video::prepareSharp(int width, int height) {
    if (maxTextureWidth_ > 0) {
        width = std::min(width, maxTextureWidth_);
    }
    if (maxTextureHeight_ > 0) {
        height = std::min(height, maxTextureHeight_);
    }
    if (sharp_ != nullptr && width == sharpWidth_ && height == sharpHeight_) {
        return true;
    }
    if (sharp_ != nullptr) {
        SDL_DestroyTexture(sharp_);
    }
    sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (sharp_ == nullptr) {
        sharpWidth_ = 0;
        sharpHeight_ = 0;
        return false;
    }
    SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
    sharpWidth_ = width;
    sharpHeight_ = height;
    return true;
}

void Video::present(const machine::Screen& screen) {
    const int width = screen.width();
    machine::renderFrame(screen, pixels_);
    const SDL_Rect source{0, 0, width, machine::kScreenHeight};
    SDL_UpdateTexture(frame_, &source, pixels_.data(), width * static_cast<int>(sizeof(std::uint32_t)));

    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const PictureLayout layout = layoutPicture(outputWidth, outputHeight, width, settings_.squarePixels);
    const SDL_Rect box{layout.box.x, layout.box.y, layout.box.width, layout.box.height};

    const bool sharpReady =
        layout.box.width > 0 && prepareSharp(width * layout.scaleX, machine::kScreenHeight * layout.scaleY);
    if (sharpReady) {
        SDL_SetRenderTarget(renderer_, sharp_);
        SDL_RenderCopy(renderer_, frame_, &source, nullptr);
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    if (layout.box.width > 0) {
        SDL_RenderCopy(renderer_, sharpReady ? sharp_ : frame_, sharpReady ? nullptr : &source, &box);
    }
    SDL_RenderPresent(renderer_);
}

void Video::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::cerr << "shellduel: cannot switch fullscreen (" << SDL_GetError() << ")\n";
    }
}

}  // namespace hosts::sdl
