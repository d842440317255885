// A host for tests: hands out a fixed list of keys, then none.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "machine/machine.h"
#include "machine/task.h"

namespace machine::testing {

class ScriptedHost : public Host {
public:
    std::vector<Key> keys;
    std::size_t next = 0;
    int frames = 0;
    int framesBeforeClose = -1;  // animationFrame answers false after this many; -1: never
    std::vector<int> pauses;     // the milliseconds of every pause asked for
    bool closeInPause = false;   // a pause answers false, as a window closed meanwhile does

    std::optional<Key> waitKey(const Screen& /*screen*/) override {
        if (next >= keys.size()) {
            return std::nullopt;
        }
        return keys[next++];
    }
    bool animationFrame(const Screen& /*screen*/) override {
        ++frames;
        return framesBeforeClose < 0 || frames <= framesBeforeClose;
    }
    bool pause(const Screen& /*screen*/, int milliseconds) override {
        pauses.push_back(milliseconds);
        return !closeInPause;
    }

    ScriptedHost& type(std::string_view text) {
        for (const char c : text) {
            keys.push_back(Key{.kind = Key::Kind::character, .code = static_cast<std::uint8_t>(c)});
        }
        return *this;
    }
    ScriptedHost& letter(char c, bool shift = false) {
        keys.push_back(Key{.kind = Key::Kind::letter, .code = static_cast<std::uint8_t>(c), .shift = shift});
        return *this;
    }
    ScriptedHost& press(Key::Kind kind) {
        keys.push_back(Key{.kind = kind});
        return *this;
    }
    ScriptedHost& enter() { return press(Key::Kind::enter); }
    ScriptedHost& line(std::string_view text) { return type(text).enter(); }

    // The machine's next key, or one frame of an animation, with this host answering.
    std::optional<Key> keyFor(Machine& machine) { return runToEnd(machine, *this, machine.waitKey()); }
    void frameFor(Machine& machine) { runToEnd(machine, *this, oneFrame(machine)); }

private:
    static Task<> oneFrame(Machine& machine) { co_await machine.animationFrame(); }
};

}  // namespace machine::testing
