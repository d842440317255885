// The game in a desktop window: SDL's events handed to the window's parts.
#include "hosts/sdl/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "hosts/sdl/audio.h"
#include "hosts/sdl/keyboard_input.h"
#include "hosts/sdl/overlay.h"
#include "hosts/sdl/pacing.h"
#include "hosts/sdl/screenshot.h"
#include "hosts/sdl/video.h"
#include "machine/frame.h"
#include "machine/screen.h"

namespace hosts::sdl {
namespace {

constexpr int kIdleWakeMilliseconds = 500;  // a waiting prompt looks for a lost wake-up this often
constexpr auto kUnchangedPollInterval = std::chrono::milliseconds(10);

// SDL itself, shut down after every part that uses it.
struct SdlLibrary {
    SdlLibrary() = default;
    ~SdlLibrary() { SDL_Quit(); }
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;
};

KeyPress keyPressOf(const SDL_KeyboardEvent& event) {
    using Which = KeyPress::Which;
    Which which = Which::other;
    switch (event.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            which = Which::enter;
            break;
        case SDLK_BACKSPACE:
            which = Which::backspace;
            break;
        case SDLK_CAPSLOCK:
            which = Which::capsLock;
            break;
        case SDLK_F1:
            which = Which::f1;
            break;
        case SDLK_F11:
            which = Which::f11;
            break;
        case SDLK_F12:
            which = Which::f12;
            break;
        case SDLK_m:
            which = Which::m;
            break;
        case SDLK_q:
            which = Which::q;
            break;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
            which = Which::modifier;
            break;
        default:
            break;
    }
    const Uint16 mod = event.keysym.mod;
    return KeyPress{.which = which,
                    .alt = (mod & KMOD_ALT) != 0,
                    .ctrl = (mod & KMOD_CTRL) != 0,
                    .shift = (mod & KMOD_SHIFT) != 0,
                    .repeat = event.repeat != 0};
}

// What the overlay showed in the last picture; another look needs a new picture.
struct OverlayLook {
    bool cursorLit = false;
    int cursorRow = 0;
    int cursorColumn = 0;
    bool note = false;
    int noteNumber = 0;
    bool help = false;
    friend bool operator==(const OverlayLook&, const OverlayLook&) = default;
};

std::uint32_t argbOf(const machine::Rgb& colour) {
    return 0xFF000000U | (std::uint32_t{colour.r} << 16U) | (std::uint32_t{colour.g} << 8U) |
           std::uint32_t{colour.b};
}

}  // namespace

struct WindowHost::Impl {
    WindowSettings settings;
    bool pictureFailed = false;  // an F12 picture could not be written
    SdlLibrary library;
    std::unique_ptr<Video> video;
    std::optional<Audio> audio;
    std::optional<Pacing> pacing;
    KeyboardInput keyboard;
    Overlay overlay;
    bool quit = false;
    std::vector<std::uint32_t> frame =
        std::vector<std::uint32_t>(machine::kMaxScreenWidth * machine::kScreenHeight);

    bool shownOnce = false;
    std::uint64_t shownVersion = 0;
    OverlayLook shownLook;
    bool cursorWasShown = false;
    int noteNumber = 0;       // counts the notes, so that a note replacing one is shown
    bool needsRedraw = true;  // the window lost its picture (exposed, resized, fullscreen switched)
    SteadyClock::time_point lastPoll{};

    OverlayLook look(const machine::Screen& screen, SteadyClock::time_point now) {
        if (screen.cursorShown() && !cursorWasShown) {
            // A new line starts with the cursor lit.
            overlay.startBlinking(now);
        }
        cursorWasShown = screen.cursorShown();
        const bool lit = screen.cursorShown() && overlay.cursorLit(now);
        return OverlayLook{.cursorLit = lit,
                           .cursorRow = lit ? screen.cursorRow() : 0,
                           .cursorColumn = lit ? screen.cursorColumn() : 0,
                           .note = overlay.noteShown(now),
                           .noteNumber = noteNumber,
                           .help = overlay.helpShown()};
    }
    bool changed(const machine::Screen& screen, SteadyClock::time_point now) {
        return needsRedraw || !shownOnce || screen.version() != shownVersion ||
               look(screen, now) != shownLook;
    }
    void present(const machine::Screen& screen);
    void note(std::string text);
    void handle(const SDL_Event& event, const machine::Screen& screen);
    void pollEvents(const machine::Screen& screen);
    void act(Shortcut shortcut, const machine::Screen& screen);
};

void WindowHost::Impl::present(const machine::Screen& screen) {
    const SteadyClock::time_point now = SteadyClock::now();
    const OverlayLook shown = look(screen, now);
    const int width = screen.width();
    machine::renderFrame(screen, frame);
    const std::span<std::uint32_t> picture(frame.data(),
                                           static_cast<std::size_t>(width) * machine::kScreenHeight);
    const CursorSpot cursor{screen.cursorRow(), screen.cursorColumn(), argbOf(screen.colours()[3])};
    overlay.draw(picture, width, shown.cursorLit ? &cursor : nullptr, now,
                 quietRow(screen, overlay.noteLineCount(width)));
    video->present(picture, width, needsRedraw);
    shownOnce = true;
    shownVersion = screen.version();
    shownLook = shown;
    needsRedraw = false;
    pacing->presented(now);
}

void WindowHost::Impl::note(std::string text) {
    const SteadyClock::time_point now = SteadyClock::now();
    overlay.note(std::move(text), now);
    ++noteNumber;
}

void WindowHost::Impl::handle(const SDL_Event& event, const machine::Screen& screen) {
    switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                video->keepPresentable();
            }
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
        case SDL_KEYDOWN:
            if (const std::optional<Shortcut> shortcut = keyboard.pressed(keyPressOf(event.key))) {
                act(*shortcut, screen);
            }
            break;
        case SDL_TEXTINPUT:
            keyboard.typed(event.text.text);
            break;
        default:
            break;
    }
}

void WindowHost::Impl::act(Shortcut shortcut, const machine::Screen& screen) {
    switch (shortcut) {
        case Shortcut::fullscreen:
            video->toggleFullscreen();
            needsRedraw = true;
            note(video->fullscreen() ? "FULLSCREEN: F11 OR ALT+ENTER LEAVES"
                                     : "WINDOW: F11 OR ALT+ENTER FOR FULLSCREEN");
            break;
        case Shortcut::screenshot: {
            bool saved = false;
            const WindowSize output = video->outputSize();
            const std::filesystem::path path =
                saveScreenshot(shownPicture(screen, output.width, output.height, settings.squarePixels),
                               settings.screenshotFolder, saved);
            if (saved) {
                std::cerr << "shellduel: screenshot saved to " << path.string() << '\n';
                note("SAVED " + path.filename().string());
            } else {
                std::cerr << "shellduel: cannot write the screenshot " << path.string() << '\n';
                pictureFailed = true;
                note("CANNOT SAVE " + path.filename().string());
            }
            break;
        }
        case Shortcut::mute: {
            const bool off = audio->toggleMute();
            std::cerr << (off ? "shellduel: sound off\n" : "shellduel: sound on\n");
            note(off ? "SOUND OFF (CTRL+M)" : "SOUND ON (CTRL+M)");
            break;
        }
        case Shortcut::quit:
            // Just as closing the window, the sound waiting to play is dropped as well (makeRoom).
            // No event is pushed for it: an event pushed may have SDL send a wake-up message to the
            // window over a second connection to the display, which can reach the display after
            // the window is gone, and the display's error would end the program with status 1.
            quit = true;
            break;
        case Shortcut::showHelp:
            overlay.showHelp();
            break;
        case Shortcut::hideHelp:
            overlay.hideHelp();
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

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WindowHost::~WindowHost() = default;

bool WindowHost::pictureFailed() const {
    return impl_->pictureFailed;
}

std::unique_ptr<WindowHost> WindowHost::open(const WindowSettings& settings, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    impl->video = Video::open(settings, error);
    if (!impl->video) {
        return nullptr;
    }
    impl->pacing.emplace(impl->video->refreshPeriod(), impl->video->vsync());
    impl->audio.emplace(settings.mute);
    SDL_StartTextInput();
    return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

std::optional<machine::Key> WindowHost::waitKey(const machine::Screen& screen) {
    Impl& impl = *impl_;
    for (;;) {
        if (impl.quit) {
            return std::nullopt;
        }
        if (!impl.keyboard.pending.empty()) {
            const machine::Key key = impl.keyboard.pending.front();
            impl.keyboard.pending.pop_front();
            return key;
        }
        // A changed picture is shown at once unless one was shown less than a refresh ago; then
        // the wait for events lasts only until it is due. A blinking cursor or a note running out
        // changes the picture on its own.
        const SteadyClock::time_point now = SteadyClock::now();
        SteadyClock::duration wait = std::chrono::milliseconds(kIdleWakeMilliseconds);
        if (impl.changed(screen, now)) {
            const SteadyClock::duration due = impl.pacing->untilPictureDue(now);
            if (due == SteadyClock::duration::zero()) {
                impl.present(screen);
            } else {
                wait = due;
            }
        }
        const OverlayClock::time_point next = impl.overlay.nextChange(now, screen.cursorShown());
        if (next != OverlayClock::time_point::max()) {
            wait = std::min(wait, std::max(SteadyClock::duration::zero(), next - now));
        }
        const int timeout =
            std::max(1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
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
    if (!impl.changed(screen, now)) {
        // Nothing to show: no wait, only a look for a closed window now and then.
        if (now - impl.lastPoll >= kUnchangedPollInterval) {
            impl.pollEvents(screen);
        }
        return !impl.quit;
    }
    std::this_thread::sleep_for(impl.pacing->untilAnimationStep(now));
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
    impl_->audio->makeRoom(queue, impl_->quit);
}

void WindowHost::startSound(machine::SoundQueue& queue) {
    impl_->audio->start(queue);
}

WindowSettings WindowHost::currentSettings() const {
    const Impl& impl = *impl_;
    WindowSettings current = impl.settings;
    current.fullscreen = impl.video->fullscreen();
    current.mute = impl.audio->muted();
    const WindowSize windowed = impl.video->windowedSize();
    const WindowSize opening = impl.video->openingSize();
    if (windowed.width != opening.width || windowed.height != opening.height) {
        current.scale = scaleOfWindowSize(windowed.width, windowed.height, current.squarePixels);
    }
    return current;
}

void WindowHost::stopSound() {
    impl_->audio->stop();
}

}  // namespace hosts::sdl
