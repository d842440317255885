// The whole emulated machine the game runs on.
#pragma once

#include <optional>
#include <string>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/speaker.h"

namespace platform {

struct MachineSettings {
    bool monochromeAdapter = false;
    std::optional<std::string> fixedTime;  // "HH:MM:SS"
};

struct Machine {
    explicit Machine(Host& host, const MachineSettings& settings = {});

    Screen screen;
    Bios bios;
    Speaker speaker;
    Clock clock;
    Random random;
    Host& host;

    // Waits for a key through the host; none, and the program ended, when the host has no more.
    std::optional<Key> waitKey();
    // Shows one step of an animation; ends the program when the host asks to.
    void animationFrame();

    void endProgram() { running_ = false; }
    bool running() const { return running_; }

private:
    bool running_ = true;
};

}  // namespace platform
