// The game in a desktop window: SDL's events handed to the window's parts.
#include "hosts/sdl/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "hosts/pace/replay_pace.h"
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

// Runs the emulated screen in an SDL window for a game that calls in and waits. waitKey and
// animationFrame, and pause through the latter, compare the screen's version and the overlay's
// look with those last presented, draw when they differ, and take SDL's events between pictures.
// Events go through handle, which sets quit, asks for a redraw or feeds the keyboard part; act
// carries out shortcuts, and waitKey returns pending keys. All share one Impl, which open fills
// before a WindowHost exists. Once set, quit stays set, so later waitKey calls return none and
// animationFrame returns false.
constexpr int kIdleWakeMilliseconds = 500;  // a waiting prompt looks for a lost wake-up this often
constexpr auto kUnchangedPollInterval = std::chrono::milliseconds(10);

// SDL itself, shut down after every part that uses it.
struct SdlLibrary {
    SdlLibrary() = default;
    ~SdlLibrary() { SDL_Quit(); }
    // A copy would call SDL_Quit a second time while the first owner still needed SDL.
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;
};

KeyPress keyPressOf(const SDL_KeyboardEvent& event) {
    using Which = KeyPress::Which;
    // Keys without a case stay `other`; characters come separately, as SDL_TEXTINPUT events.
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
    // Each KMOD mask covers the left and right key, so holding either Ctrl alone gives a non-zero
    // result and sets `ctrl`.
    return KeyPress{.which = which,
                    .alt = (mod & KMOD_ALT) != 0,
                    .ctrl = (mod & KMOD_CTRL) != 0,
                    .shift = (mod & KMOD_SHIFT) != 0,
                    .repeat = event.repeat != 0};
}

// What the overlay showed in the last picture; another look needs a new picture.
struct OverlayLook {
    // Row and column are left at 0 while the cursor is unlit, so an unseen cursor that moves does
    // not count as another look.
    bool cursorLit = false;
    int cursorRow = 0;
    int cursorColumn = 0;
    bool note = false;
    int noteNumber = 0;
    bool help = false;
    friend bool operator==(const OverlayLook&, const OverlayLook&) = default;
};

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
    // Allocated once for the widest screen; a narrower one uses only the front of it.
    std::vector<std::uint32_t> frame =
        std::vector<std::uint32_t>(machine::kMaxScreenWidth * machine::kScreenHeight);

    bool shownOnce = false;
    // Means something only once `shownOnce` is true; before that, 0 could equal the version of a
    // screen never shown.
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
    pace::ReplayPace replay;

    void present(const machine::Screen& screen);
    void idle(const machine::Screen& screen, SteadyClock::duration longest);
    void animationStep(const machine::Screen& screen);
    void replayControls();
    void note(std::string text, OverlayClock::duration lasting = kNoteDuration);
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
    const CursorSpot cursor{screen.cursorRow(), screen.cursorColumn(), machine::argbOf(screen.colours()[3])};
    overlay.draw(picture, width, shown.cursorLit ? &cursor : nullptr, now,
                 quietRow(screen, overlay.noteLineCount(width)));
    video->present(picture, width, needsRedraw);
    shownOnce = true;
    shownVersion = screen.version();
    shownLook = shown;
    needsRedraw = false;
    pacing->presented(now);
}

void WindowHost::Impl::note(std::string text, OverlayClock::duration lasting) {
    const SteadyClock::time_point now = SteadyClock::now();
    overlay.note(std::move(text), now, lasting);
    ++noteNumber;
}

// Handles one event and draws nothing itself: it only leaves flags, keys and overlay state for the
// waiting loops to act on.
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
                // The screen's version has not changed in these cases, so without this flag
                // changed could report nothing to draw.
                needsRedraw = true;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            needsRedraw = true;
            break;
        case SDL_KEYDOWN:
            // pressed returns a value only when the key is a shortcut; that is carried out at once
            // and does not reach the game as a key.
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

// Empties the whole queue, then notes the time, which animationFrame uses to space out its polls
// while nothing changes.
void WindowHost::Impl::pollEvents(const machine::Screen& screen) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handle(event, screen);
    }
    lastPoll = SteadyClock::now();
}

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because unique_ptr needs the complete Impl to destroy it.
WindowHost::~WindowHost() = default;

bool WindowHost::pictureFailed() const {
    return impl_->pictureFailed;
}

// The video is opened first because the pacing is built from its refresh period and vsync. On
// failure `error` is left to Video::open, and destroying `impl` shuts SDL down again.
std::unique_ptr<WindowHost> WindowHost::open(const WindowSettings& settings, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    impl->video = Video::open(settings, error);
    if (!impl->video) {
        return nullptr;
    }
    impl->pacing.emplace(impl->video->refreshPeriod(), impl->video->vsync());
    impl->audio.emplace(settings.mute);
    // Makes SDL deliver SDL_TEXTINPUT events, on which handle relies for typed characters.
    SDL_StartTextInput();
    return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

// One look at a prompt with nothing typed: a changed picture is shown at once unless one was
// shown less than a refresh ago; then the wait for events lasts only until it is due. A blinking
// cursor or a note running out changes the picture on its own. The wait lasts at most `longest`.
void WindowHost::Impl::idle(const machine::Screen& screen, SteadyClock::duration longest) {
    const SteadyClock::time_point now = SteadyClock::now();
    SteadyClock::duration wait = longest;
    if (changed(screen, now)) {
        const SteadyClock::duration due = pacing->untilPictureDue(now);
        if (due == SteadyClock::duration::zero()) {
            present(screen);
        } else {
            wait = std::min(wait, due);
        }
    }
    const OverlayClock::time_point next = overlay.nextChange(now, screen.cursorShown());
    if (next != OverlayClock::time_point::max()) {
        wait = std::min(wait, std::max(SteadyClock::duration::zero(), next - now));
    }
    const int timeout =
        std::max(1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout) != 0) {
        handle(event, screen);
        pollEvents(screen);
    }
}

// One step of an animation: shown at the animation's pace when it changed the picture; with no
// change, no wait, only a look for a closed window now and then.
void WindowHost::Impl::animationStep(const machine::Screen& screen) {
    const SteadyClock::time_point now = SteadyClock::now();
    if (!changed(screen, now)) {
        if (now - lastPoll >= kUnchangedPollInterval) {
            pollEvents(screen);
        }
        return;
    }
    std::this_thread::sleep_for(pacing->untilAnimationStep(now));
    present(screen);
    pollEvents(screen);
}

// While a replay plays, the keys typed are its controls: Space pauses and resumes it, + and -
// make it faster and slower. Deliberate: other keys typed meanwhile are dropped, not kept for the
// game once the replay has run out.
void WindowHost::Impl::replayControls() {
    while (!keyboard.pending.empty()) {
        const machine::Key key = keyboard.pending.front();
        keyboard.pending.pop_front();
        if (key.kind != machine::Key::Kind::character) {
            continue;
        }
        if (key.code == ' ') {
            replay.paused = !replay.paused;
        } else if (key.code == '+' || key.code == '=') {
            replay.faster();
        } else if (key.code == '-') {
            replay.slower();
        } else {
            continue;
        }
        note(replay.state());
    }
    // A paused replay keeps saying so.
    if (replay.paused && !overlay.noteShown(SteadyClock::now())) {
        note(replay.state());
    }
}

void WindowHost::showReplay() {
    impl_->replay.shown = true;
    impl_->note(impl_->replay.state());
}

void WindowHost::showNote(std::string text, bool held) {
    // Held for a day: longer than any wait of the game's, so only the next note ends it.
    constexpr std::chrono::hours kHeld{24};
    impl_->note(std::move(text),
                held ? OverlayClock::duration(kHeld) : OverlayClock::duration(kNoteDuration));
}

void WindowHost::loop(machine::Machine& machine) {
    Impl& impl = *impl_;
    const machine::Screen& screen = machine.screen;
    constexpr auto kLongestNap = std::chrono::milliseconds(10);
    // The time wait in progress: how much of its time is still to pass, in the game's time.
    bool timing = false;
    double timeLeft = 0.0;
    SteadyClock::time_point lastLook = SteadyClock::now();
    int framesSkipped = 0;
    for (;;) {
        const machine::Wait wait = machine.waiting();
        if (wait.kind == machine::Wait::Kind::nothing) {
            return;
        }
        if (impl.quit || !machine.running()) {
            machine.endProgram();
            machine.resume();
            continue;
        }
        // A replay that has run out waits for the keyboard, which plays on from there.
        if (wait.kind == machine::Wait::Kind::key && impl.replay.shown) {
            impl.replay = pace::ReplayPace{};
        }
        if (impl.replay.shown) {
            impl.replayControls();
        }
        const SteadyClock::time_point now = SteadyClock::now();
        const double looked = std::chrono::duration<double, std::milli>(now - lastLook).count();
        lastLook = now;
        switch (wait.kind) {
            case machine::Wait::Kind::nothing:
                break;
            case machine::Wait::Kind::key:
                if (!impl.keyboard.pending.empty()) {
                    const machine::Key key = impl.keyboard.pending.front();
                    impl.keyboard.pending.pop_front();
                    machine.offerKey(key);
                } else {
                    impl.idle(screen, std::chrono::milliseconds(kIdleWakeMilliseconds));
                    // No key yet: the game looks round, and may end, as it waits.
                    machine.resume();
                }
                break;
            case machine::Wait::Kind::frame:
                if (impl.replay.paused) {
                    impl.idle(screen, kLongestNap);
                    break;
                }
                // Faster, only every so many steps are shown; slower, each is shown longer.
                if (++framesSkipped >= impl.replay.stepsPerPicture()) {
                    framesSkipped = 0;
                    impl.animationStep(screen);
                    for (int extra = 1; extra < impl.replay.picturesPerStep(); ++extra) {
                        impl.idle(screen, impl.pacing->period());
                    }
                }
                if (!impl.quit) {
                    machine.resume();
                }
                break;
            case machine::Wait::Kind::time: {
                if (!timing) {
                    timing = true;
                    timeLeft = wait.milliseconds;
                } else if (!impl.replay.paused) {
                    timeLeft -= looked * impl.replay.speed();
                }
                if (timeLeft <= 0.0) {
                    timing = false;
                    machine.resume();
                    break;
                }
                // Frames go on being shown while the time passes, so a closed window is seen at once.
                impl.animationStep(screen);
                const auto nap = std::chrono::duration<double, std::milli>(timeLeft / impl.replay.speed());
                std::this_thread::sleep_for(std::min<SteadyClock::duration>(
                    std::chrono::duration_cast<SteadyClock::duration>(nap), kLongestNap));
                break;
            }
        }
    }
}

void WindowHost::holdUntilKey(const machine::Screen& screen) {
    Impl& impl = *impl_;
    impl.keyboard.pending.clear();
    while (!impl.quit && impl.keyboard.pending.empty()) {
        impl.idle(screen, std::chrono::milliseconds(kIdleWakeMilliseconds));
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
    // An untouched window keeps the stored scale. This matters for 0, which means a size that fits
    // the desktop and would otherwise be replaced by a fixed number.
    if (windowed.width != opening.width || windowed.height != opening.height) {
        current.scale = scaleOfWindowSize(windowed.width, windowed.height, current.squarePixels);
    }
    return current;
}

void WindowHost::stopSound() {
    impl_->audio->stop();
}

}  // namespace hosts::sdl
