// The game in a web page: the calls into the page's script, and the waits that yield to it.
#include "hosts/web/page_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "hosts/files/text_dump.h"
#include "machine/frame.h"
#include "machine/screen.h"
#include "machine/typed_text.h"

// The page's side lives in the global `shellduelPage` of page.js.

EM_JS(void, page_show, (const std::uint8_t* rgba, int width, int height),
      { shellduelPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });

// The next key the page took: -1 for none, 1 Enter, 2 Backspace, 3 Caps Lock, otherwise
// 16 + 2 × code point + Shift.
EM_JS(int, page_take_key, (), { return shellduelPage.takeKey(); });

EM_JS(void, page_set_waiting, (int waiting), { shellduelPage.setWaiting(waiting != 0); });

// Samples the page's sound buffer has room for: 0 while the sound starts, -1 while none plays.
EM_JS(int, page_sound_room, (), { return shellduelPage.soundRoom(); });

EM_JS(void, page_play, (const std::int16_t* samples, int count),
      { shellduelPage.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count)); });

EM_JS(void, page_set_muted, (int muted), { shellduelPage.setMuted(muted != 0); });

EM_JS(void, page_finish, (), { shellduelPage.finish(); });

// The typing cursor's cell, whether it shows, and its colour as 0xRRGGBB.
EM_JS(void, page_cursor, (int row, int column, int shown, int colour),
      { shellduelPage.setCursor(row, column, shown != 0, colour); });

EM_JS(double, page_now, (), { return performance.now(); });

// The note beside the picture; an empty text clears it.
EM_JS(void, page_note, (const char* text), { shellduelPage.showNote(UTF8ToString(text)); });

// Whether the game holds still: a local game while its page is out of sight.
EM_JS(int, page_paused, (), { return shellduelPage.paused() ? 1 : 0; });

namespace {

// The characters of the screen last shown, as the page's script asks for them.
std::string shownText;

// The page whose game runs, for the steps the page's script asks for.
hosts::web::PageHost* runningHost = nullptr;

}  // namespace

// One line per text row, as UTF-8; for the page's script.
extern "C" EMSCRIPTEN_KEEPALIVE const char* shellduelTextDump() {
    return shownText.c_str();
}

// A step of the running game outside the browser's frames: a page out of sight gets none, so a
// network game is stepped by the page's ticks then, and its opponent never waits for it.
extern "C" EMSCRIPTEN_KEEPALIVE void shellduelStep() {
    if (runningHost != nullptr) {
        runningHost->step();
    }
}

namespace hosts::web {
namespace {

constexpr double kLongestBusyMilliseconds = 8.0;  // work without showing the page before a yield
constexpr std::size_t kSoundChunk = 1024;

// The page's key code as a key press of the emulated keyboard; none for a key that types nothing.
std::optional<machine::Key> keyOfPageCode(int code) {
    switch (code) {
        case 1:
            return machine::Key{.kind = machine::Key::Kind::enter};
        case 2:
            return machine::Key{.kind = machine::Key::Kind::backspace};
        case 3:
            return machine::Key{.kind = machine::Key::Kind::capsLock};
        default:
            break;
    }
    if (code < 16) {
        return std::nullopt;
    }
    return machine::keyOfCharacter(static_cast<char32_t>((code - 16) / 2), (code - 16) % 2 != 0);
}

}  // namespace

PageHost::PageHost(bool mute)
    : frame_(machine::kMaxScreenWidth * machine::kScreenHeight),
      rgba_(frame_.size() * 4),
      samples_(kSoundChunk) {
    page_set_muted(mute ? 1 : 0);
}

PageHost::~PageHost() {
    if (runningHost == this) {
        runningHost = nullptr;
    }
}

void PageHost::show(const machine::Screen& screen) {
    const int width = screen.width();
    const std::size_t count = static_cast<std::size_t>(width) * machine::kScreenHeight;
    machine::renderFrame(screen, frame_);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = frame_[i];
        rgba_[4 * i] = static_cast<std::uint8_t>(pixel >> 16);
        rgba_[4 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
        rgba_[4 * i + 2] = static_cast<std::uint8_t>(pixel);
        rgba_[4 * i + 3] = 0xFF;
    }
    page_show(rgba_.data(), width, machine::kScreenHeight);
    shownText = hosts::files::textDump(screen);
    showCursor(screen);
    shownVersion_ = screen.version();
    shownOnce_ = true;
}

void PageHost::showIfChanged(const machine::Screen& screen) {
    if (!shownOnce_ || screen.version() != shownVersion_) {
        show(screen);
    } else {
        showCursor(screen);
    }
}

void PageHost::showCursor(const machine::Screen& screen) {
    page_cursor(screen.cursorRow(), screen.cursorColumn(), screen.cursorShown() ? 1 : 0,
                static_cast<int>(machine::argbOf(screen.colours()[3]) & 0x00FFFFFFU));
}

void PageHost::pumpSound() {
    if (queue_ == nullptr) {
        return;
    }
    const int room = page_sound_room();
    if (room < 0) {
        // Nothing plays yet: the notes are dropped so the game never waits for them.
        machine::SoundEntry dropped;
        while (queue_->tryPop(dropped)) {
        }
        return;
    }
    auto left = static_cast<std::size_t>(room);
    while (left >= kSoundChunk && !wave_.idle(*queue_)) {
        wave_.render(*queue_, samples_);
        page_play(samples_.data(), static_cast<int>(samples_.size()));
        left -= kSoundChunk;
    }
}

void PageHost::showReplay() {
    replay_.shown = true;
    page_note(replay_.state().c_str());
}

// Deliberate: as in the window, keys typed while a replay plays are its controls or dropped, not
// kept for the game once the replay has run out.
void PageHost::replayControls() {
    for (int code = page_take_key(); code >= 0; code = page_take_key()) {
        const std::optional<machine::Key> key = keyOfPageCode(code);
        if (!key || key->kind != machine::Key::Kind::character) {
            continue;
        }
        if (key->code == ' ') {
            replay_.paused = !replay_.paused;
        } else if (key->code == '+' || key->code == '=') {
            replay_.faster();
        } else if (key->code == '-') {
            replay_.slower();
        } else {
            continue;
        }
        page_note(replay_.state().c_str());
    }
}

void PageHost::start(machine::Machine& machine, std::function<void()> ended) {
    machine_ = &machine;
    ended_ = std::move(ended);
    runningHost = this;
    emscripten_request_animation_frame_loop(
        [](double /*time*/, void* host) -> EM_BOOL {
            return static_cast<PageHost*>(host)->frame() ? EM_TRUE : EM_FALSE;
        },
        this);
}

// One frame of the browser: the game runs from wait to wait until it waits for the next frame, a
// key that has not come or a time still to pass, or until it has been busy for a while; the
// browser then has its thread until the next frame.
bool PageHost::frame() {
    if (runningHost != this) {
        return false;  // over, the last step having been a tick of the page's
    }
    if (page_paused() != 0) {
        pumpSound();
        return true;
    }
    machine::Machine& machine = *machine_;
    const machine::Screen& screen = machine.screen;
    pumpSound();
    if (replay_.shown) {
        replayControls();
    }
    const double start = page_now();
    bool waitingForKey = false;
    while (page_now() - start < kLongestBusyMilliseconds) {
        const machine::Wait wait = machine.waiting();
        if (wait.kind == machine::Wait::Kind::nothing) {
            if (replay_.shown) {
                page_note("");  // the replay is over with the game
            }
            page_set_waiting(0);
            runningHost = nullptr;
            ended_();
            return false;
        }
        if (!machine.running()) {
            machine.resume();
            continue;
        }
        // A replay that has run out waits for the keyboard, which plays on from there.
        if (wait.kind == machine::Wait::Kind::key && replay_.shown) {
            replay_ = pace::ReplayPace{};
            page_note("");
        }
        if (wait.kind == machine::Wait::Kind::key) {
            std::optional<machine::Key> key;
            while (!key) {
                const int code = page_take_key();
                if (code < 0) {
                    break;
                }
                key = keyOfPageCode(code);
            }
            if (!key) {
                // No key yet: the game looks round, and may end, as it waits.
                machine.resume();
                if (machine.waiting().kind == machine::Wait::Kind::key) {
                    waitingForKey = true;
                    break;
                }
                continue;
            }
            machine.offerKey(*key);
        } else if (wait.kind == machine::Wait::Kind::frame) {
            // One step of the animation a frame, as the window shows it; a replay played faster
            // shows only one of so many steps, one played slower shows each for so many frames.
            if (replay_.paused) {
                break;
            }
            if (holdPictures_ > 0) {
                --holdPictures_;
                break;
            }
            if ((!shownOnce_ || screen.version() != shownVersion_) &&
                ++stepsUnshown_ >= replay_.stepsPerPicture()) {
                stepsUnshown_ = 0;
                holdPictures_ = replay_.picturesPerStep() - 1;
                show(screen);
                break;
            }
            machine.resume();
        } else {
            // The game's time passes at the replay's speed, and not at all while it is paused.
            const double now = page_now();
            if (!timing_) {
                timing_ = true;
                timeLeft_ = wait.milliseconds;
            } else if (!replay_.paused) {
                timeLeft_ -= (now - lastLook_) * replay_.speed();
            }
            lastLook_ = now;
            if (timeLeft_ > 0.0) {
                break;
            }
            timing_ = false;
            machine.resume();
        }
    }
    showIfChanged(screen);
    page_set_waiting(waitingForKey ? 1 : 0);
    pumpSound();
    return true;
}

// Deliberate: the page cannot wait for the sound to play, so a note the full queue cannot take
// makes room by dropping the oldest one, as the speaker does with no device; the window waits.
void PageHost::step() {
    frame();
}

void PageHost::makeRoom(machine::SoundQueue& queue) {
    pumpSound();
    if (queue.full()) {
        machine::SoundEntry dropped;
        queue.tryPop(dropped);
    }
}

void PageHost::startSound(machine::SoundQueue& queue) {
    queue_ = &queue;
}

void PageHost::stopSound() {
    queue_ = nullptr;
}

void PageHost::finish(const machine::Screen& screen) {
    show(screen);
    page_finish();
}

}  // namespace hosts::web
