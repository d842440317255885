// The game scales the frame itself into the window's own pixels: no graphics library is loaded.
#include <algorithm>
#include <cstring>
#include <vector>

#include "hosts/sdl/picture_layout.h"
#include "hosts/sdl/presenter.h"
#include "hosts/sdl/scaler.h"
#include "machine/screen.h"

namespace hosts::sdl {
namespace {

// Scales frames on the processor straight into the window's surface and sends SDL only the part
// that changed. Each call lays out the box, decides between a full and a partial redraw, has the
// scaler write the affected rows, and then updates the window. The partial path relies on what the
// previous call recorded: the surface, the box, the screen width and a copy of the frame. Those
// are stored only after a completed draw, so a call that gives up early leaves them matching what
// was last drawn.
class SurfacePresenter final : public Presenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

    void present(std::span<const std::uint32_t> frame, int width, bool squarePixels, bool whole) override;
    bool vsync() const override { return false; }
    int largestWidth() const override { return kLargestOutput; }
    int largestHeight() const override { return kLargestOutput; }

private:
    // The first and last source rows that differ from the last frame shown; none as first > last.
    std::pair<int, int> changedRows(std::span<const std::uint32_t> frame, int width) const;

    // Borrowed: whoever opened the presenter destroys the window, after the presenter.
    SDL_Window* window_;
    Scaler scaler_;
    // Kept only to compare with the current surface; SDL owns it.
    SDL_Surface* lastSurface_ = nullptr;
    Box lastBox_;
    std::vector<std::uint32_t> shown_;  // the last frame shown
    int shownWidth_ = 0;
    std::vector<std::uint32_t> converted_;  // the box, for a window whose pixels are not 32-bit RGB
};

// Searches inwards from both ends, so unchanged rows between two changes count as changed:
// differences in rows 10 and 50 give {10, 50}. Equal frames give {200, 199}. shown_ must hold a
// frame of the same width, which present checks beforehand.
std::pair<int, int> SurfacePresenter::changedRows(std::span<const std::uint32_t> frame, int width) const {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    const auto differs = [&](int y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        return std::memcmp(frame.data() + at, shown_.data() + at, rowBytes) != 0;
    };
    int first = 0;
    while (first < machine::kScreenHeight && !differs(first)) {
        ++first;
    }
    int last = machine::kScreenHeight - 1;
    while (last > first && !differs(last)) {
        --last;
    }
    return {first, last};
}

void SurfacePresenter::present(std::span<const std::uint32_t> frame, int width, bool squarePixels,
                               bool whole) {
    // Asked for on every call, because SDL replaces the surface when the window changes size.
    SDL_Surface* const surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return;
    }
    const PictureLayout layout = layoutPicture(surface->w, surface->h, width, squarePixels);
    const Box& box = layout.box;
    const std::size_t frameSize = static_cast<std::size_t>(width) * machine::kScreenHeight;
    // A new surface or a moved box holds no earlier picture to build on, and a frame of another
    // size cannot be compared row by row.
    whole = whole || surface != lastSurface_ || !(box == lastBox_) || width != shownWidth_ ||
            shown_.size() != frameSize;
    int first = 0;
    int last = machine::kScreenHeight - 1;
    if (!whole) {
        std::tie(first, last) = changedRows(frame, width);
        if (first > last) {
            return;
        }
    }
    scaler_.prepare(width, machine::kScreenHeight, box.width, box.height);

    const SDL_PixelFormat& format = *surface->format;
    // The scaler writes 0xAARRGGBB values, so it can write into the surface only where red, green
    // and blue sit in those same bits.
    const bool direct = format.BytesPerPixel == 4 && format.Rmask == 0x00FF0000U &&
                        format.Gmask == 0x0000FF00U && format.Bmask == 0x000000FFU;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    // Blackens the bars and any picture left from another box. A partial redraw must skip this,
    // since it rewrites only the changed rows.
    if (whole) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    Scaler::Rows rows;
    if (box.width > 0) {
        auto* const pixels = static_cast<std::uint8_t*>(surface->pixels);
        if (direct) {
            // The surface's pitch counts bytes, so the row offset is added before the cast and
            // box.x, in pixels, after it.
            auto* const topLeft = reinterpret_cast<std::uint32_t*>(
                                      pixels + static_cast<std::ptrdiff_t>(box.y) * surface->pitch) +
                                  box.x;
            rows = scaler_.scaleRows(frame, topLeft, surface->pitch / 4, first, last);
        } else {
            // Holds the box alone, without bars, row for row as on the window; only the rows just
            // written are converted and copied to their place.
            converted_.resize(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height));
            rows = scaler_.scaleRows(frame, converted_.data(), box.width, first, last);
            if (rows.end > rows.begin) {
                SDL_ConvertPixels(box.width, rows.end - rows.begin, SDL_PIXELFORMAT_ARGB8888,
                                  converted_.data() + static_cast<std::size_t>(rows.begin) *
                                                          static_cast<std::size_t>(box.width),
                                  box.width * 4, format.format,
                                  pixels + static_cast<std::ptrdiff_t>(box.y + rows.begin) * surface->pitch +
                                      static_cast<std::ptrdiff_t>(box.x) * format.BytesPerPixel,
                                  surface->pitch);
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    // A full redraw sends the bars too; otherwise one strip as wide as the box is enough.
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else if (rows.end > rows.begin) {
        const SDL_Rect changed{box.x, box.y + rows.begin, box.width, rows.end - rows.begin};
        SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    }
    lastSurface_ = surface;
    lastBox_ = box;
    shown_.assign(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(frameSize));
    shownWidth_ = width;
}

}  // namespace

std::unique_ptr<Presenter> openSurfacePresenter(SDL_Window* window, std::string& error) {
    // Asking for the surface here makes a window that cannot give one fail at opening, with SDL's
    // reason, instead of staying blank later.
    if (SDL_GetWindowSurface(window) == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace hosts::sdl
