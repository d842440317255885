// The game in a web page: the calls into the page's script, and the waits that yield to it.
#include "hosts/web/page_host.h"

#include <emscripten.h>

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

// Resolves when a key comes or after `milliseconds`.
EM_ASYNC_JS(void, page_wait_for_key, (int milliseconds), { await shellduelPage.waitForKey(milliseconds); });

// Resolves at the page's next frame.
EM_ASYNC_JS(void, page_next_frame, (), { await shellduelPage.nextFrame(); });

// Lets the browser run its other work for a moment.
EM_ASYNC_JS(void, page_yield, (), { await shellduelPage.yieldBriefly(); });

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

namespace {

// The characters of the screen last shown, as the page's script asks for them.
std::string shownText;

}  // namespace

// One line per text row, as UTF-8; for the page's script.
extern "C" EMSCRIPTEN_KEEPALIVE const char* shellduelTextDump() {
    return shownText.c_str();
}

namespace hosts::web {
namespace {

constexpr int kIdleWaitMilliseconds = 500;        // a prompt with nothing to do looks for keys this often
constexpr int kSoundWaitMilliseconds = 50;        // and this often while music is waiting for the buffer
constexpr int kRoomWaitMilliseconds = 10;         // a full speaker queue waits this long between looks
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
    lastYield_ = page_now();
}

PageHost::~PageHost() = default;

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
    const machine::Rgb colour = screen.colours()[3];
    page_cursor(screen.cursorRow(), screen.cursorColumn(), screen.cursorShown() ? 1 : 0,
                (colour.r << 16) | (colour.g << 8) | colour.b);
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

std::optional<machine::Key> PageHost::waitKey(const machine::Screen& screen) {
    for (;;) {
        pumpSound();
        for (int code = page_take_key(); code >= 0; code = page_take_key()) {
            if (const std::optional<machine::Key> key = keyOfPageCode(code)) {
                return key;
            }
        }
        showIfChanged(screen);
        const bool soundWaiting = queue_ != nullptr && !wave_.idle(*queue_);
        page_set_waiting(1);
        page_wait_for_key(soundWaiting ? kSoundWaitMilliseconds : kIdleWaitMilliseconds);
        page_set_waiting(0);
        lastYield_ = page_now();
    }
}

bool PageHost::animationFrame(const machine::Screen& screen) {
    pumpSound();
    if (!shownOnce_ || screen.version() != shownVersion_) {
        // One step of the animation a frame, as the window shows it.
        show(screen);
        page_next_frame();
        lastYield_ = page_now();
    } else if (page_now() - lastYield_ > kLongestBusyMilliseconds) {
        page_yield();
        lastYield_ = page_now();
    }
    return true;
}

bool PageHost::pause(const machine::Screen& screen, int milliseconds) {
    showIfChanged(screen);
    const double due = page_now() + milliseconds;
    for (;;) {
        pumpSound();
        const double left = due - page_now();
        if (left <= 0.0) {
            break;
        }
        emscripten_sleep(
            static_cast<unsigned>(left < kSoundWaitMilliseconds ? left : kSoundWaitMilliseconds));
    }
    lastYield_ = page_now();
    return true;
}

void PageHost::makeRoom(machine::SoundQueue& queue) {
    while (queue.full()) {
        pumpSound();
        if (!queue.full()) {
            return;
        }
        if (queue_ != &queue || page_sound_room() < 0) {
            machine::SoundEntry dropped;
            while (queue.tryPop(dropped)) {
            }
            return;
        }
        emscripten_sleep(kRoomWaitMilliseconds);
    }
    lastYield_ = page_now();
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
