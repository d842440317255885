// The whole emulated machine the game runs on.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "machine/bios.h"
#include "machine/clock.h"
#include "machine/host.h"
#include "machine/keyboard.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "machine/speaker.h"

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
    virtual std::optional<TypedKey> nextKey() = 0;
};

// Told of every line ended with Enter, whether the line input takes it or asks for it again.
class LineObserver {
public:
    virtual ~LineObserver() = default;
    virtual void lineEntered(std::string_view line) = 0;
};

inline constexpr std::size_t kTypeAheadCapacity = 64;

struct Machine {
    explicit Machine(Host& host, const MachineSettings& settings = {});

    Screen screen;
    Bios bios;
    Speaker speaker;
    Clock clock;
    Random random;
    Host& host;

    // Keys are served first from the type-ahead, then from the key source, then from the host.
    KeySource* keySource = nullptr;
    LineObserver* lineObserver = nullptr;

    // Waits for a key; none, and the program ended, when the host has no more.
    std::optional<Key> waitKey();
    // Queues a key that waitKey serves before any other; false when the type-ahead is full.
    bool typeAhead(const TypedKey& key);
    // Shows one step of an animation; ends the program when the host asks to.
    void animationFrame();

    void endProgram() { running_ = false; }
    bool running() const { return running_; }

private:
    // Lets the time pass through the host, with the screen shown, while the program runs.
    void letTimePass(int milliseconds);

    bool running_ = true;
    std::array<TypedKey, kTypeAheadCapacity> typeAhead_{};
    std::size_t typeAheadFirst_ = 0;
    std::size_t typeAheadCount_ = 0;
};

}  // namespace machine
