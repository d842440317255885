// The whole emulated machine the game runs on.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "machine/bios.h"
#include "machine/clock.h"
#include "machine/coroutine.h"
#include "machine/keyboard.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "machine/speaker.h"
#include "machine/task.h"

namespace machine {

struct MachineSettings {
    bool monochromeAdapter = false;
    std::optional<std::string> fixedTime;  // "HH:MM:SS"
};

// A key typed by something other than the keyboard, such as a recorded game, and how long the
// machine lets pass before it is typed, with the screen in view.
struct TypedKey {
    Key key{};
    int millisecondsBefore = 0;
};

// Keys to type instead of the keyboard's while it has any; the keyboard is read once it has none.
class KeySource {
public:
    virtual ~KeySource() = default;
    // May wait (for a key that comes from elsewhere) before it answers.
    virtual Task<std::optional<TypedKey>> nextKey() = 0;
    // Told at least once a frame while the machine waits for the keyboard's key after this source
    // had none, so that a source whose keys come from elsewhere can see it lost them and end the
    // program.
    virtual void keyAwaited() {}
};

// Told of every line ended with Enter, whether the line input takes it or asks for it again.
class LineObserver {
public:
    virtual ~LineObserver() = default;
    virtual void lineEntered(std::string_view line) = 0;
};

// What the game waits for while it does not run: the host answers it and resumes the machine.
struct Wait {
    enum class Kind {
        nothing,  // the game is not waiting: it has not begun, or it has ended
        key,      // a key of the keyboard: the host offers one
        frame,    // the next frame of an animation: the host shows the screen, keeps the pace
        time,     // `milliseconds` to pass with the screen shown
    };
    Kind kind = Kind::nothing;
    int milliseconds = 0;
};

inline constexpr std::size_t kTypeAheadCapacity = 64;
// The pace of animations: one step a frame, at the adapter's 60 frames a second.
inline constexpr double kFrameMilliseconds = 1000.0 / 60.0;

struct Machine {
    explicit Machine(const MachineSettings& settings = {});

    Screen screen;
    Bios bios;
    Speaker speaker;
    Clock clock;
    Random random;

    // Keys are served first from the type-ahead, then from the key source, then from the host.
    KeySource* keySource = nullptr;
    LineObserver* lineObserver = nullptr;

    // Waits for a key; none, and the program ended, when the host has no more.
    Task<std::optional<Key>> waitKey();
    // Queues a key that waitKey serves before any other; false when the type-ahead is full.
    bool typeAhead(const TypedKey& key);

    // One step of an animation was drawn: waits for the host to show it. No wait once ended.
    struct Suspension {
        Machine& machine;
        Wait wait;
        // The names are the language's own.
        // NOLINTBEGIN(readability-identifier-naming)
        bool await_ready() const noexcept { return !machine.running_; }
        void await_suspend(coro::coroutine_handle<> waiting) noexcept {
            machine.suspended_ = waiting;
            machine.wait_ = wait;
        }
        void await_resume() const noexcept {}
        // NOLINTEND(readability-identifier-naming)
    };
    Suspension animationFrame() { return Suspension{*this, Wait{Wait::Kind::frame, 0}}; }

    // For the host. What the game waits for now.
    Wait waiting() const { return suspended_ ? wait_ : Wait{}; }
    // Hands the awaited key to the game and runs it up to its next wait; nothing while the game
    // waits for something else.
    void offerKey(const Key& key);
    // Runs the game on from the frame or time it waited for, up to its next wait. A key wait goes
    // on only with offerKey: here the key source is told that the key is still awaited, and a host
    // calls this at least once a frame while it has no key to offer. Once the program has ended,
    // the game runs to its end from here without waiting for anything.
    void resume();

    // The time the game has let pass, in milliseconds: a frame for every step of its animations
    // and every time it waited for, however fast or slow the host showed them. A paced replay
    // keeps to it, so that it keeps its own pace when the host plays it faster or pauses it.
    double playMilliseconds() const { return played_; }

    void endProgram() { running_ = false; }
    bool running() const { return running_; }

private:
    // Lets the time pass through the host, with the screen shown, while the program runs.
    Suspension letTimePass(int milliseconds) {
        return Suspension{*this, Wait{Wait::Kind::time, milliseconds}};
    }

    bool running_ = true;
    std::array<TypedKey, kTypeAheadCapacity> typeAhead_{};
    std::size_t typeAheadFirst_ = 0;
    std::size_t typeAheadCount_ = 0;
    coro::coroutine_handle<> suspended_;
    Wait wait_;
    std::optional<Key> offered_;
    double played_ = 0.0;
};

// Where the machine's keys come from besides the keyboard, and who is told of every ended line;
// either may be none.
struct Inputs {
    KeySource* keys = nullptr;
    LineObserver* lines = nullptr;
};

// Joins the inputs to the machine for as long as it lives, in one place: once it is gone the
// machine reads the keyboard alone and tells no one of lines.
class Wiring {
public:
    Wiring(Machine& machine, const Inputs& inputs) : machine_(machine) {
        machine_.keySource = inputs.keys;
        machine_.lineObserver = inputs.lines;
    }
    ~Wiring() {
        machine_.keySource = nullptr;
        machine_.lineObserver = nullptr;
    }
    Wiring(const Wiring&) = delete;
    Wiring& operator=(const Wiring&) = delete;

private:
    Machine& machine_;
};

}  // namespace machine
