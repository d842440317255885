// SDL's renderer: a whole-factor copy drawn by the renderer, smoothed into the box.
#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <string_view>

#include "hosts/sdl/picture_layout.h"
#include "hosts/sdl/presenter.h"
#include "machine/screen.h"

namespace hosts::sdl {
namespace {

// What draws for the renderer when no graphics card does: SDL's own software renderer, or OpenGL
// drawn by the processor; empty when a graphics card draws.
std::string drawnWithoutGraphicsCard(const SDL_RendererInfo& info) {
    // SDL may leave the name null, and a string_view built from a null pointer is undefined, so an
    // empty string stands in.
    const std::string_view name = info.name != nullptr ? info.name : "";
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || name == "software") {
        return "SDL's software renderer";
    }
    // The prefix covers "opengl" as well as "opengles2". glGetString answers only for a context
    // current on this thread, so without one the drawer can't be told and the result is empty, the
    // same as for a graphics card.
    if (!name.starts_with("opengl") || SDL_GL_GetCurrentContext() == nullptr) {
        return {};
    }
    constexpr unsigned kRendererName = 0x1F01;  // GL_RENDERER
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* const text = getString != nullptr ? getString(kRendererName) : nullptr;
    if (text == nullptr) {
        return {};
    }
    const std::string drawer = reinterpret_cast<const char*>(text);
    constexpr std::array<std::string_view, 4> kProcessorDrawers{"llvmpipe", "softpipe", "Software Rasterizer",
                                                                "SWR"};
    // The driver's text carries more than the bare name, so a substring is looked for: "llvmpipe
    // (LLVM ...)" under the "opengl" renderer comes back as "opengl on llvmpipe (LLVM ...)".
    for (const std::string_view processor : kProcessorDrawers) {
        if (drawer.find(processor) != std::string::npos) {
            return std::string(name) + " on " + drawer;
        }
    }
    return {};
}

// Draws each frame in two passes: frame_ is enlarged into sharp_ by whole factors with hard edges,
// then sharp_ is smoothed into the window's box. open() must have returned true before present()
// is called, since present() uses renderer_ and frame_ unchecked.
class RendererPresenter final : public Presenter {
public:
    ~RendererPresenter() override;
    bool open(SDL_Window* window, std::string& error);

    void present(std::span<const std::uint32_t> frame, int width, bool squarePixels, bool whole) override;
    bool vsync() const override { return vsync_; }
    int largestWidth() const override { return largestWidth_; }
    int largestHeight() const override { return largestHeight_; }

private:
    bool prepareSharp(int width, int height);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;  // the screen at its own size; a 320-wide screen uses the left half
    SDL_Texture* sharp_ = nullptr;  // the whole-factor copy, smoothed into the box
    int sharpWidth_ = 0;
    int sharpHeight_ = 0;
    bool vsync_ = false;
    int largestWidth_ = kLargestOutput;
    int largestHeight_ = kLargestOutput;
};

// Textures belong to their renderer and go first, because destroying the renderer frees them too.
// The null checks let a presenter whose open() stopped halfway be destroyed.
RendererPresenter::~RendererPresenter() {
    if (sharp_ != nullptr) {
        SDL_DestroyTexture(sharp_);
    }
    if (frame_ != nullptr) {
        SDL_DestroyTexture(frame_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
}

bool RendererPresenter::open(SDL_Window* window, std::string& error) {
    renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr) {
        // With no flags SDL may pick a renderer lacking vsync or render targets. vsync_ is
        // therefore read back from the renderer's info, and present() can do without sharp_.
        renderer_ = SDL_CreateRenderer(window, -1, 0);
    }
    if (renderer_ == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        const char* const asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        const std::string drawer = drawnWithoutGraphicsCard(info);
        // Whoever asked for "software" by name through the hint gets no warning.
        if (!drawer.empty() && (asked == nullptr || std::string_view(asked) != "software")) {
            std::cerr << "shellduel: no graphics card draws the accelerated renderer here (" << drawer
                      << "): it takes several times the memory and processor time of --renderer plain\n";
        }
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        // The window's own picture is a texture of the renderer too.
        if (info.max_texture_width > 0) {
            largestWidth_ = std::min(largestWidth_, info.max_texture_width);
        }
        if (info.max_texture_height > 0) {
            largestHeight_ = std::min(largestHeight_, info.max_texture_height);
        }
    }
    // Made once at the widest screen size, so a change of screen width needs no new texture.
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               machine::kMaxScreenWidth, machine::kScreenHeight);
    if (frame_ == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // Nearest sampling gives the copy into sharp_ its hard pixel edges; linear would blur them
    // before the smoothing pass.
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
    return true;
}

// Keeps sharp_ while its size stays the same and makes it anew otherwise. False means there is no
// sharp copy for this frame.
bool RendererPresenter::prepareSharp(int width, int height) {
    // Rounding the factor up can pass the texture limit: a 640-wide screen in a box 8192 wide
    // takes factor 13, or 8320 pixels, cut here to 8192. The clamped size is what gets compared
    // and stored, so such a texture is still reused.
    width = std::min(width, largestWidth_);
    height = std::min(height, largestHeight_);
    if (sharp_ != nullptr && width == sharpWidth_ && height == sharpHeight_) {
        return true;
    }
    if (sharp_ != nullptr) {
        SDL_DestroyTexture(sharp_);
    }
    sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (sharp_ == nullptr) {
        // Forgetting the size goes with the null sharp_: the next frame tries again.
        sharpWidth_ = 0;
        sharpHeight_ = 0;
        return false;
    }
    SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
    sharpWidth_ = width;
    sharpHeight_ = height;
    return true;
}

// The whole frame is uploaded and redrawn each time, so the hint about what changed goes unused.
void RendererPresenter::present(std::span<const std::uint32_t> frame, int width, bool squarePixels,
                                bool /*whole*/) {
    const SDL_Rect source{0, 0, width, machine::kScreenHeight};
    // Rows in the frame are packed at the current width, so the pitch is 1280 bytes for a 320-wide
    // screen, not that of the wider texture.
    SDL_UpdateTexture(frame_, &source, frame.data(), width * static_cast<int>(sizeof(std::uint32_t)));

    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const PictureLayout layout = layoutPicture(outputWidth, outputHeight, width, squarePixels);
    const SDL_Rect box{layout.box.x, layout.box.y, layout.box.width, layout.box.height};

    // A 320-wide screen in a 960 × 720 output fills it with factors 3 and 4: the sharp copy is 960
    // × 800, then shrunk to 720 rows. An empty box stops before a texture is asked for.
    const bool sharpReady =
        layout.box.width > 0 && prepareSharp(width * layout.scaleX, machine::kScreenHeight * layout.scaleY);
    if (sharpReady) {
        SDL_SetRenderTarget(renderer_, sharp_);
        SDL_RenderCopy(renderer_, frame_, &source, nullptr);
    }
    // The target must be the window again before clearing, or the clear would wipe sharp_.
    // Clearing also paints the bars around the box.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    if (layout.box.width > 0) {
        // Without a sharp copy the frame is stretched straight into the box, limited to the part
        // of frame_ this screen width uses.
        SDL_RenderCopy(renderer_, sharpReady ? sharp_ : frame_, sharpReady ? nullptr : &source, &box);
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace

std::unique_ptr<Presenter> openRendererPresenter(SDL_Window* window, std::string& error) {
    auto presenter = std::make_unique<RendererPresenter>();
    if (!presenter->open(window, error)) {
        return nullptr;
    }
    return presenter;
}

}  // namespace hosts::sdl
