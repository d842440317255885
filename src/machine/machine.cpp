// The whole emulated machine the game runs on.
#include "machine/machine.h"

namespace machine {

// Passes keys and time between the program and its host, with running_ as the shared stop flag:
// once a host call reports the end it turns false, and later waits and animation steps return
// without reaching the host.
Machine::Machine(Host& hostOfMachine, const MachineSettings& settings)
    : bios(settings.monochromeAdapter), clock(settings.fixedTime), host(hostOfMachine) {}

bool Machine::typeAhead(const TypedKey& key) {
    if (typeAheadCount_ == kTypeAheadCapacity) {
        return false;
    }
    // The queue is a ring: with first at 60 and 10 keys waiting, the new one goes to slot 70 % 64
    // = 6.
    typeAhead_[(typeAheadFirst_ + typeAheadCount_) % kTypeAheadCapacity] = key;
    ++typeAheadCount_;
    return true;
}

void Machine::letTimePass(int milliseconds) {
    if (running_ && !host.pause(screen, milliseconds)) {
        endProgram();
    }
}

std::optional<Key> Machine::waitKey() {
    if (!running_) {
        return std::nullopt;
    }
    std::optional<TypedKey> typed;
    if (typeAheadCount_ > 0) {
        typed = typeAhead_[typeAheadFirst_];
        typeAheadFirst_ = (typeAheadFirst_ + 1) % kTypeAheadCapacity;
        --typeAheadCount_;
    } else if (keySource != nullptr) {
        typed = keySource->nextKey();
        // The key source may end the program during its call; its key is then dropped.
        if (!running_) {
            return std::nullopt;
        }
    }
    if (typed) {
        if (typed->millisecondsBefore > 0) {
            letTimePass(typed->millisecondsBefore);
        }
        // The pause before the key may have ended the program.
        if (!running_) {
            return std::nullopt;
        }
        return typed->key;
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

}  // namespace machine
