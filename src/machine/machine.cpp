// The whole emulated machine the game runs on.
#include "machine/machine.h"

#include <utility>

namespace machine {

Machine::Machine(const MachineSettings& settings)
    : bios(settings.monochromeAdapter), clock(settings.fixedTime) {}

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

void Machine::offerKey(const Key& key) {
    if (wait_.kind == Wait::Kind::key && suspended_) {
        offered_ = key;
        resume();
    }
}

void Machine::resume() {
    // A key wait goes on only with a key, or once the program has ended: the key source may end
    // it while the key is awaited.
    const auto keyAwaited = [this] { return wait_.kind == Wait::Kind::key && running_ && !offered_; };
    if (suspended_ && keyAwaited() && keySource != nullptr) {
        keySource->keyAwaited();
    }
    if (suspended_ && !keyAwaited()) {
        if (wait_.kind == Wait::Kind::frame) {
            played_ += kFrameMilliseconds;
        } else if (wait_.kind == Wait::Kind::time) {
            played_ += wait_.milliseconds;
        }
        std::exchange(suspended_, nullptr).resume();
    }
}

Task<std::optional<Key>> Machine::waitKey() {
    if (!running_) {
        co_return std::nullopt;
    }
    std::optional<TypedKey> typed;
    if (typeAheadCount_ > 0) {
        typed = typeAhead_[typeAheadFirst_];
        typeAheadFirst_ = (typeAheadFirst_ + 1) % kTypeAheadCapacity;
        --typeAheadCount_;
    } else if (keySource != nullptr) {
        typed = co_await keySource->nextKey();
        if (!running_) {
            co_return std::nullopt;
        }
    }
    if (typed) {
        if (typed->millisecondsBefore > 0) {
            co_await letTimePass(typed->millisecondsBefore);
        }
        if (!running_) {
            co_return std::nullopt;
        }
        co_return typed->key;
    }
    offered_.reset();
    co_await Suspension{*this, Wait{Wait::Kind::key, 0}};
    // Resumed with no key: the host has none any more and the program has ended.
    if (!offered_) {
        endProgram();
    }
    co_return std::exchange(offered_, std::nullopt);
}

}  // namespace machine
