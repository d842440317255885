// The game in a desktop window: SDL2 video, keyboard events and audio.
#include "hosts/sdl/window_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "hosts/files/png_writer.h"
#include "hosts/sdl/picture_layout.h"
#include "machine/frame.h"
#include "machine/screen.h"
#include "machine/square_wave.h"
#include "machine/typed_text.h"

namespace hosts::sdl {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kSampleRate = 48000;
constexpr Uint16 kAudioBufferSamples = 512;  // about 11 ms at 48000 Hz
constexpr int kDefaultRefreshRate = 60;
constexpr int kIdleWakeMilliseconds = 500;  // a waiting prompt looks for a lost wake-up this often
constexpr int kRoomWaitMilliseconds = 2;    // how long a full sound queue waits between looks
constexpr auto kUnchangedPollInterval = std::chrono::milliseconds(10);

std::string sdlError() {
    return SDL_GetError();
}

// A name in the folder that no file has yet: shellduel-YYYYMMDD-HHMMSS.png, or with -2, -3...
std::filesystem::path screenshotPath(const std::filesystem::path& folder) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string("shellduel-") + stamp;
    std::filesystem::path path = folder / (base + ".png");
    for (int n = 2; std::filesystem::exists(path); ++n) {
        path = folder / (base + "-" + std::to_string(n) + ".png");
    }
    return path;
}

// Holds standard error off while the sound libraries look for a device: ALSA prints a page of
// complaints on a machine without a sound card, and the game says it in one line of its own.
class QuietStandardError {
public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nowhere >= 0) {
            dup2(nowhere, STDERR_FILENO);
        }
        if (nowhere >= 0) {
            close(nowhere);
        }
    }
    ~QuietStandardError() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

bool isEnterKey(SDL_Keycode key) {
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

}  // namespace

struct WindowHost::Impl {
    bool pictureFailed = false;  // an F12 picture could not be written
    WindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    WindowSize openingSize;        // the size asked for when the window opened
    WindowSize windowedSize;       // the size out of fullscreen, as last seen
    SDL_Texture* frame = nullptr;  // the screen at its own size; a 320-wide screen uses the left half
    SDL_Texture* sharp = nullptr;  // the whole-factor copy, smoothed into the box
    int sharpWidth = 0;
    int sharpHeight = 0;
    int maxTextureWidth = 0;  // 0: no limit
    int maxTextureHeight = 0;
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(machine::kMaxScreenWidth * machine::kScreenHeight);

    // Presenting.
    bool vsync = false;
    Seconds framePeriod{1.0 / kDefaultRefreshRate};
    bool shownOnce = false;
    std::uint64_t shownVersion = 0;
    bool needsRedraw = true;  // the window lost its picture (exposed, resized, fullscreen switched)
    SteadyClock::time_point lastPresent{};
    SteadyClock::time_point nextAnimationFrame{};
    SteadyClock::time_point lastPoll{};

    // Keyboard.
    std::deque<machine::Key> pending;
    bool quit = false;
    bool swallowText = false;  // a shortcut's key was pressed: the text it may type is not typed
    // The modifiers held when the last key went down: the text it typed follows it, and by the
    // time that text is handled, Shift may long be up again.
    Uint16 typingModifiers = KMOD_NONE;

    // Sound. The callback touches only `wave`, `queue` and `muted`.
    SDL_AudioDeviceID audio = 0;
    machine::SquareWave wave{kSampleRate};
    std::atomic<machine::SoundQueue*> queue{nullptr};
    std::atomic<bool> muted{false};

    ~Impl();
    bool openWindow(std::string& error);
    void openAudio();
    static void SDLCALL fillAudio(void* user, Uint8* stream, int length);

    bool changed(const machine::Screen& screen) const {
        return needsRedraw || !shownOnce || screen.version() != shownVersion;
    }
    void present(const machine::Screen& screen);
    bool prepareSharp(int width, int height);
    void handle(const SDL_Event& event, const machine::Screen& screen);
    void pollEvents(const machine::Screen& screen);
    void toggleFullscreen();
    void toggleMute();
    void saveScreenshot(const machine::Screen& screen);
    static void drainQueue(machine::SoundQueue& entries);
};

WindowHost::Impl::~Impl() {
    if (audio != 0) {
        SDL_CloseAudioDevice(audio);
    }
    if (sharp != nullptr) {
        SDL_DestroyTexture(sharp);
    }
    if (frame != nullptr) {
        SDL_DestroyTexture(frame);
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    SDL_Quit();
}

bool WindowHost::Impl::openWindow(std::string& error) {
    const auto fail = [&error](const std::string& what) {
        error = "no display to open a window on (" + what + "); run with --headless to play without one";
        return false;
    };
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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return fail(sdlError());
    }
    SDL_Rect desktop{};
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) {
        desktop = {};
    }
    const WindowSize size = initialWindowSize(settings.scale, settings.squarePixels, desktop.w, desktop.h);
    openingSize = size;
    windowedSize = size;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window = SDL_CreateWindow("SHELLDUEL", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                              size.height, flags);
    if (window == nullptr) {
        return fail(sdlError());
    }
    SDL_SetWindowMinimumSize(window, machine::kGraphicsWidth / 2, machine::kScreenHeight / 2);

    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, 0);
    }
    if (renderer == nullptr) {
        return fail(sdlError());
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        maxTextureWidth = info.max_texture_width;
        maxTextureHeight = info.max_texture_height;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0 &&
        mode.refresh_rate > 0) {
        framePeriod = Seconds(1.0 / mode.refresh_rate);
    }

    frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              machine::kMaxScreenWidth, machine::kScreenHeight);
    if (frame == nullptr) {
        return fail(sdlError());
    }
    SDL_SetTextureScaleMode(frame, SDL_ScaleModeNearest);
    SDL_StartTextInput();
    return true;
}

void WindowHost::Impl::openAudio() {
    muted.store(settings.mute);
    const auto warn = [] {
        std::cerr << "shellduel: no sound device (" << sdlError() << "); playing without sound\n";
    };
    std::optional<QuietStandardError> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        warn();
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kAudioBufferSamples;
    wanted.callback = &Impl::fillAudio;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device wants, so the wave keeps its rate.
    audio = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    quiet.reset();
    if (audio == 0) {
        warn();
    }
}

// The audio thread: renders the queue, nothing else. No locks of ours, no allocation.
void SDLCALL WindowHost::Impl::fillAudio(void* user, Uint8* stream, int length) {
    Impl& impl = *static_cast<Impl*>(user);
    const std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream),
                                      static_cast<std::size_t>(length) / sizeof(std::int16_t));
    machine::SoundQueue* const entries = impl.queue.load(std::memory_order_acquire);
    if (entries == nullptr) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return;
    }
    // Muted sound is rendered all the same and thrown away, so the music keeps its time.
    impl.wave.render(*entries, out);
    if (impl.muted.load(std::memory_order_relaxed)) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
    }
}

bool WindowHost::Impl::prepareSharp(int width, int height) {
    if (maxTextureWidth > 0) {
        width = std::min(width, maxTextureWidth);
    }
    if (maxTextureHeight > 0) {
        height = std::min(height, maxTextureHeight);
    }
    if (sharp != nullptr && width == sharpWidth && height == sharpHeight) {
        return true;
    }
    if (sharp != nullptr) {
        SDL_DestroyTexture(sharp);
    }
    sharp = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (sharp == nullptr) {
        sharpWidth = 0;
        sharpHeight = 0;
        return false;
    }
    SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
    sharpWidth = width;
    sharpHeight = height;
    return true;
}

void WindowHost::Impl::present(const machine::Screen& screen) {
    const int width = screen.width();
    machine::renderFrame(screen, pixels);
    const SDL_Rect source{0, 0, width, machine::kScreenHeight};
    SDL_UpdateTexture(frame, &source, pixels.data(), width * static_cast<int>(sizeof(std::uint32_t)));

    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    const PictureLayout layout = layoutPicture(outputWidth, outputHeight, width, settings.squarePixels);
    const SDL_Rect box{layout.box.x, layout.box.y, layout.box.width, layout.box.height};

    const bool sharpReady =
        layout.box.width > 0 && prepareSharp(width * layout.scaleX, machine::kScreenHeight * layout.scaleY);
    if (sharpReady) {
        SDL_SetRenderTarget(renderer, sharp);
        SDL_RenderCopy(renderer, frame, &source, nullptr);
    }
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
    if (layout.box.width > 0) {
        SDL_RenderCopy(renderer, sharpReady ? sharp : frame, sharpReady ? nullptr : &source, &box);
    }
    SDL_RenderPresent(renderer);

    shownOnce = true;
    shownVersion = screen.version();
    needsRedraw = false;
    lastPresent = SteadyClock::now();
}

void WindowHost::Impl::handle(const SDL_Event& event, const machine::Screen& screen) {
    switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_RESTORED ||
                event.window.event == SDL_WINDOWEVENT_SHOWN) {
                needsRedraw = true;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            needsRedraw = true;
            break;
        case SDL_KEYDOWN: {
            swallowText = false;
            const SDL_Keycode key = event.key.keysym.sym;
            const Uint16 mod = event.key.keysym.mod;
            typingModifiers = mod;
            const bool repeat = event.key.repeat != 0;
            if ((isEnterKey(key) && (mod & KMOD_ALT) != 0) || key == SDLK_F11) {
                swallowText = true;
                if (!repeat) {
                    toggleFullscreen();
                }
            } else if (key == SDLK_F12) {
                if (!repeat) {
                    saveScreenshot(screen);
                }
            } else if (key == SDLK_m && (mod & KMOD_CTRL) != 0) {
                swallowText = true;
                if (!repeat) {
                    toggleMute();
                }
            } else if (key == SDLK_BACKSPACE) {
                pending.push_back({machine::Key::Kind::backspace});
            } else if (isEnterKey(key) && !repeat) {
                pending.push_back({machine::Key::Kind::enter});
            } else if (key == SDLK_CAPSLOCK && !repeat) {
                pending.push_back({machine::Key::Kind::capsLock});
            }
            break;
        }
        case SDL_TEXTINPUT: {
            if (swallowText) {
                swallowText = false;
                break;
            }
            const bool shift = (typingModifiers & KMOD_SHIFT) != 0;
            for (const machine::Key& typed : machine::keysOfText(event.text.text, shift)) {
                pending.push_back(typed);
            }
            break;
        }
        default:
            break;
    }
}

void WindowHost::Impl::pollEvents(const machine::Screen& screen) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handle(event, screen);
    }
    lastPoll = SteadyClock::now();
}

void WindowHost::Impl::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!fullscreen) {
        SDL_GetWindowSize(window, &windowedSize.width, &windowedSize.height);
    }
    if (SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::cerr << "shellduel: cannot switch fullscreen (" << sdlError() << ")\n";
    }
    needsRedraw = true;
}

void WindowHost::Impl::toggleMute() {
    const bool nowMuted = !muted.load();
    muted.store(nowMuted);
    std::cerr << (nowMuted ? "shellduel: sound off\n" : "shellduel: sound on\n");
}

void WindowHost::Impl::saveScreenshot(const machine::Screen& screen) {
    const std::filesystem::path path = screenshotPath(settings.screenshotFolder);
    std::error_code ignored;
    const std::filesystem::path shown = std::filesystem::absolute(path, ignored);
    if (hosts::files::writePng(path.string(), screen)) {
        std::cerr << "shellduel: screenshot saved to " << shown.string() << '\n';
    } else {
        std::cerr << "shellduel: cannot write the screenshot " << shown.string() << '\n';
        pictureFailed = true;
    }
}

void WindowHost::Impl::drainQueue(machine::SoundQueue& entries) {
    machine::SoundEntry dropped;
    while (entries.tryPop(dropped)) {
    }
}

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WindowHost::~WindowHost() = default;

bool WindowHost::pictureFailed() const {
    return impl_->pictureFailed;
}

std::unique_ptr<WindowHost> WindowHost::open(const WindowSettings& settings, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    if (!impl->openWindow(error)) {
        return nullptr;
    }
    impl->openAudio();
    return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

std::optional<machine::Key> WindowHost::waitKey(const machine::Screen& screen) {
    Impl& impl = *impl_;
    for (;;) {
        if (impl.quit) {
            return std::nullopt;
        }
        if (!impl.pending.empty()) {
            const machine::Key key = impl.pending.front();
            impl.pending.pop_front();
            return key;
        }
        // A changed picture is shown at once unless one was shown less than a refresh ago; then
        // the wait for events lasts only until it is due.
        int timeout = kIdleWakeMilliseconds;
        if (impl.changed(screen)) {
            const Seconds sinceLast = SteadyClock::now() - impl.lastPresent;
            if (sinceLast >= impl.framePeriod) {
                impl.present(screen);
            } else {
                timeout = std::max(1, static_cast<int>((impl.framePeriod - sinceLast).count() * 1000.0));
            }
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, timeout) != 0) {
            impl.handle(event, screen);
            impl.pollEvents(screen);
        }
    }
}

bool WindowHost::animationFrame(const machine::Screen& screen) {
    Impl& impl = *impl_;
    if (impl.quit) {
        return false;
    }
    const SteadyClock::time_point now = SteadyClock::now();
    if (!impl.changed(screen)) {
        // Nothing to show: no wait, only a look for a closed window now and then.
        if (now - impl.lastPoll >= kUnchangedPollInterval) {
            impl.pollEvents(screen);
        }
        return !impl.quit;
    }
    const auto period = std::chrono::duration_cast<SteadyClock::duration>(impl.framePeriod);
    if (impl.vsync) {
        // Presenting waits for the refresh; this only guards against a display that does not.
        const SteadyClock::time_point due = impl.lastPresent + period / 2;
        if (now < due) {
            SDL_Delay(static_cast<Uint32>(std::chrono::ceil<std::chrono::milliseconds>(due - now).count()));
        }
    } else {
        // One step per refresh on average; after a long pause the pace starts afresh.
        if (now > impl.nextAnimationFrame + period) {
            impl.nextAnimationFrame = now;
        }
        if (now < impl.nextAnimationFrame) {
            SDL_Delay(static_cast<Uint32>(
                std::chrono::duration_cast<std::chrono::milliseconds>(impl.nextAnimationFrame - now)
                    .count()));
        }
        impl.nextAnimationFrame += period;
    }
    impl.present(screen);
    impl.pollEvents(screen);
    return !impl.quit;
}

bool WindowHost::pause(const machine::Screen& screen, int milliseconds) {
    // Frames go on being shown while the time passes, so a closed window is seen at once.
    constexpr auto kLongestNap = std::chrono::milliseconds(10);
    const SteadyClock::time_point due = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
    while (true) {
        const SteadyClock::time_point now = SteadyClock::now();
        if (now >= due) {
            return true;
        }
        if (!animationFrame(screen)) {
            return false;
        }
        std::this_thread::sleep_for(std::min<SteadyClock::duration>(due - now, kLongestNap));
    }
}

void WindowHost::makeRoom(machine::SoundQueue& queue) {
    Impl& impl = *impl_;
    const bool playing = impl.audio != 0 && impl.queue.load() == &queue &&
                         SDL_GetAudioDeviceStatus(impl.audio) == SDL_AUDIO_PLAYING;
    if (!playing) {
        // Nothing plays this queue: it is emptied so the game never waits for it.
        Impl::drainQueue(queue);
        return;
    }
    while (queue.full()) {
        SDL_PumpEvents();
        if (SDL_HasEvent(SDL_QUIT) == SDL_TRUE) {
            // The program ends: the rest of the music is dropped, with the callback held off.
            SDL_LockAudioDevice(impl.audio);
            Impl::drainQueue(queue);
            SDL_UnlockAudioDevice(impl.audio);
            return;
        }
        SDL_Delay(kRoomWaitMilliseconds);
    }
}

void WindowHost::startSound(machine::SoundQueue& queue) {
    Impl& impl = *impl_;
    impl.queue.store(&queue, std::memory_order_release);
    if (impl.audio != 0) {
        SDL_PauseAudioDevice(impl.audio, 0);
    }
}

WindowSettings WindowHost::currentSettings() const {
    const Impl& impl = *impl_;
    WindowSettings current = impl.settings;
    current.fullscreen = (SDL_GetWindowFlags(impl.window) & SDL_WINDOW_FULLSCREEN) != 0;
    current.mute = impl.muted.load();
    WindowSize windowed = impl.windowedSize;
    if (!current.fullscreen) {
        SDL_GetWindowSize(impl.window, &windowed.width, &windowed.height);
    }
    if (windowed != impl.openingSize) {
        current.scale = scaleOfWindowSize(windowed.width, windowed.height, current.squarePixels);
    }
    return current;
}

void WindowHost::stopSound() {
    Impl& impl = *impl_;
    if (impl.audio != 0) {
        SDL_LockAudioDevice(impl.audio);
        impl.queue.store(nullptr, std::memory_order_release);
        SDL_UnlockAudioDevice(impl.audio);
        SDL_PauseAudioDevice(impl.audio, 1);
    } else {
        impl.queue.store(nullptr, std::memory_order_release);
    }
}

}  // namespace hosts::sdl
