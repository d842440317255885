// A backend that answers each of the machine's waits at once, in one call.
#include "machine/host.h"

namespace machine {

namespace {

// A stalled key stream is waited for a frame at a time, and the game looks round between.
constexpr int kKeyLookMilliseconds = static_cast<int>(kFrameMilliseconds);

}  // namespace

bool answerWait(Machine& machine, Host& host) {
    const Wait wait = machine.waiting();
    switch (wait.kind) {
        case Wait::Kind::nothing:
            return false;
        case Wait::Kind::key:
            if (!host.keyWithin(kKeyLookMilliseconds)) {
                // No key in that time: the game looks round, and may end, as it waits.
                machine.resume();
                return true;
            }
            if (const std::optional<Key> key = host.waitKey(machine.screen)) {
                machine.offerKey(*key);
                return true;
            }
            break;
        case Wait::Kind::frame:
            if (host.animationFrame(machine.screen)) {
                machine.resume();
                return true;
            }
            break;
        case Wait::Kind::time:
            if (host.pause(machine.screen, wait.milliseconds)) {
                machine.resume();
                return true;
            }
            break;
    }
    machine.endProgram();
    machine.resume();
    return true;
}

}  // namespace machine
