// The window: its size, fullscreen, and the presenter that shows the screen in it.
#include "hosts/sdl/video.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "hosts/sdl/picture_layout.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/window_manager.h"
#include "machine/screen.h"

namespace hosts::sdl {
namespace {

constexpr int kDefaultRefreshRate = 60;

std::chrono::steady_clock::duration periodOf(int refreshRate) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / refreshRate));
}

}  // namespace

std::unique_ptr<Video> Video::open(const WindowSettings& settings, std::string& error) {
    std::unique_ptr<Video> video(new Video(settings));
    if (!video->openWindow(error)) {
        return nullptr;
    }
    return video;
}

Video::~Video() {
    presenter_.reset();
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

bool Video::openWindow(std::string& error) {
    const auto fail = [&error](const std::string& what) {
        error = "no display to open a window on (" + what + "); run with --headless to play without one";
        return false;
    };
    refreshPeriod_ = periodOf(kDefaultRefreshRate);
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
        // Only drivers that show a window: SDL would otherwise fall back to drawing off screen,
        // where nobody sees the game. Wayland is only tried where a session could have it, so its
        // library prints no complaint of its own.
        const bool waylandPossible =
            std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, waylandPossible ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
    }
    const char* renderDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool softwareRenderer = renderDriver != nullptr && std::string_view(renderDriver) == "software";
    if ((!settings_.accelerated || softwareRenderer) &&
        SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr) {
        // A picture made without the graphics card goes to the window as it is: otherwise SDL
        // loads the whole OpenGL stack once just to show it, which costs the game several times
        // its own memory and start-up time.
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
    if (size.scale != settings_.scale) {
        std::cerr << "shellduel: scale " << settings_.scale << " is larger than the desktop (" << desktop.w
                  << "x" << desktop.h << "); the window opens at scale " << size.scale << '\n';
    }
    openingSize_ = size;
    windowedSize_ = size;
    // Hidden until it is fullscreen where it starts so: only then is it known whether a window
    // manager takes the request.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow("SHELLDUEL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, flags);
    if (window_ == nullptr) {
        return fail(SDL_GetError());
    }
    setWindowIcon(window_);
    if (settings_.fullscreen) {
        toggleFullscreen();
    }
    SDL_SetWindowMinimumSize(window_, machine::kGraphicsWidth / 2, machine::kScreenHeight / 2);

    std::string why;
    presenter_ =
        settings_.accelerated ? openRendererPresenter(window_, why) : openSurfacePresenter(window_, why);
    if (!presenter_) {
        return fail(why);
    }
    SDL_SetWindowMaximumSize(window_, presenter_->largestWidth(), presenter_->largestHeight());
    SDL_ShowWindow(window_);
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
        mode.refresh_rate > 0) {
        refreshPeriod_ = periodOf(mode.refresh_rate);
    }
    return true;
}

bool Video::keepPresentable() {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    if (width <= presenter_->largestWidth() && height <= presenter_->largestHeight()) {
        return false;
    }
    // A window manager keeps to the largest size the window asked for; a program that resizes
    // the window itself need not, so the window is sized back.
    int asked = 0;
    int askedDown = 0;
    SDL_GetWindowSize(window_, &asked, &askedDown);
    const double across = static_cast<double>(presenter_->largestWidth()) / width;
    const double down = static_cast<double>(presenter_->largestHeight()) / height;
    SDL_SetWindowSize(window_, std::min(asked, static_cast<int>(asked * across)),
                      std::min(askedDown, static_cast<int>(askedDown * down)));
    return true;
}

void Video::present(std::span<const std::uint32_t> frame, int width, bool whole) {
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetWindowSizeInPixels(window_, &outputWidth, &outputHeight);
    if (outputWidth > presenter_->largestWidth() || outputHeight > presenter_->largestHeight()) {
        // Not yet sized back: nothing is drawn into a window too large to present.
        return;
    }
    presenter_->present(frame, width, settings_.squarePixels, whole);
}

bool Video::fullscreen() const {
    return coversDisplay_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

WindowSize Video::windowedSize() const {
    WindowSize windowed = windowedSize_;
    if (!fullscreen()) {
        SDL_GetWindowSize(window_, &windowed.width, &windowed.height);
    }
    return windowed;
}

WindowSize Video::outputSize() const {
    WindowSize output;
    SDL_GetWindowSizeInPixels(window_, &output.width, &output.height);
    return output;
}

void Video::toggleFullscreen() {
    if (!fullscreen()) {
        SDL_GetWindowSize(window_, &windowedSize_.width, &windowedSize_.height);
    }
    if (coversDisplay_ || (!fullscreen() && !windowManagerTakesFullscreen(window_))) {
        // Asked of nobody, SDL would take the window for fullscreen at the display's size while it
        // keeps its own: the picture would be laid out for a size it does not have.
        coverDisplay(!coversDisplay_);
        return;
    }
    if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::cerr << "shellduel: cannot switch fullscreen (" << SDL_GetError() << ")\n";
    }
}

void Video::coverDisplay(bool cover) {
    if (cover) {
        SDL_Rect display{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) {
            std::cerr << "shellduel: cannot switch fullscreen (" << SDL_GetError() << ")\n";
            return;
        }
        SDL_GetWindowPosition(window_, &windowedPosition_.x, &windowedPosition_.y);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
    } else {
        SDL_SetWindowSize(window_, windowedSize_.width, windowedSize_.height);
        SDL_SetWindowPosition(window_, windowedPosition_.x, windowedPosition_.y);
    }
    coversDisplay_ = cover;
}

}  // namespace hosts::sdl
