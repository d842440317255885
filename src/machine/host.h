// A backend that answers each of the machine's waits at once, in one call: a script's keys, a
// frame shown, a time let pass. runToEnd drives the game through one to its end.
#pragma once

#include <optional>

#include "machine/keyboard.h"
#include "machine/machine.h"
#include "machine/screen.h"
#include "machine/task.h"

namespace machine {

class Host {
public:
    virtual ~Host() = default;

    // The next key; none once the program must end (the keys ran out).
    virtual std::optional<Key> waitKey(const Screen& screen) = 0;
    // Whether waitKey can answer within about `milliseconds`, with a key or with none at all; a
    // host whose keys come from a stream that can stall waits at most that long, so that the game
    // can look round while its key is awaited. Most hosts can always answer.
    virtual bool keyWithin(int /*milliseconds*/) { return true; }

    // One step of an animation was drawn: shows it and keeps the animation's pace. False once
    // the program must end.
    virtual bool animationFrame(const Screen& screen) = 0;

    // Lets the given time pass with the screen shown, or not at all where nobody watches. False
    // once the program must end.
    virtual bool pause(const Screen& screen, int milliseconds) = 0;
};

// Answers the wait the machine stands in through the host, and runs the game on to its next
// wait. False when the machine waits for nothing.
bool answerWait(Machine& machine, Host& host);

// Runs `task` on the machine to its end, every wait answered by `host`, and gives its result.
template <typename T>
T runToEnd(Machine& machine, Host& host, Task<T> task) {
    task.begin();
    while (!task.done() && answerWait(machine, host)) {
    }
    return task.result();
}

}  // namespace machine
