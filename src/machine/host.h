// What a backend does for the emulated machine: shows it, feeds it keys and lets time pass.
#pragma once

#include <optional>

#include "machine/keyboard.h"
#include "machine/screen.h"

namespace machine {

class Host {
public:
    virtual ~Host() = default;

    // Shows the screen as needed and waits for the next key; none once the program must end
    // (the window was closed, the keys ran out).
    virtual std::optional<Key> waitKey(const Screen& screen) = 0;

    // One step of an animation was drawn: shows it and keeps the animation's pace. False once
    // the program must end.
    virtual bool animationFrame(const Screen& screen) = 0;

    // Lets the given time pass with the screen shown, or not at all where nobody watches. False
    // once the program must end.
    virtual bool pause(const Screen& screen, int milliseconds) = 0;
};

}  // namespace machine
