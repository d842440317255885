// The whole emulated machine the game runs on.
#include "platform/machine.h"

namespace platform {

// Passes key waits and animation steps to the host, and ends the program when the host has nothing
// more.
Machine::Machine(Host& hostOfMachine, const MachineSettings& settings)
    : bios(settings.monochromeAdapter), clock(settings.fixedTime), host(hostOfMachine) {}

std::optional<Key> Machine::waitKey() {
    // After the end the host is not asked again.
    if (!running_) {
        return std::nullopt;
    }
    std::optional<Key> key = host.waitKey(screen);
    if (!key) {
        endProgram();
    }
    return key;
}

void Machine::animationFrame() {
    if (running_ && !host.animationFrame(screen)) {
        endProgram();
    }
}

}  // namespace platform
