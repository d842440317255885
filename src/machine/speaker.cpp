// The speaker: a first-in first-out queue of notes played in the background.
#include "machine/speaker.h"

#include <algorithm>

namespace machine {

// Head and tail count every entry ever popped and pushed; their difference is the fill, and the
// slot of a count is the count modulo the capacity. Each side writes only its own counter, with
// release, and reads the other's with acquire, so an entry is complete before it can be seen.
bool SoundQueue::tryPush(const SoundEntry& entry) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t head = head_.load(std::memory_order_acquire);
    if (tail - head >= kCapacity) {
        return false;
    }
    entries_[tail % kCapacity] = entry;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
}

bool SoundQueue::tryPop(SoundEntry& entry) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    if (head == tail) {
        return false;
    }
    entry = entries_[head % kCapacity];
    head_.store(head + 1, std::memory_order_release);
    return true;
}

std::size_t SoundQueue::size() const {
    // Head first: the tail read after it can only be further on.
    const std::size_t head = head_.load(std::memory_order_acquire);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    return std::min(tail - head, kCapacity);
}

void Speaker::queue(const SoundEntry& entry) {
    if (queue_.full()) {
        if (device_ != nullptr) {
            device_->makeRoom(queue_);
        } else {
            SoundEntry dropped;
            queue_.tryPop(dropped);
        }
    }
    // A device that could not make room loses the new entry rather than hold up the game.
    static_cast<void>(queue_.tryPush(entry));
}

void Speaker::tone(float hz, float ticks) {
    queue(SoundEntry{hz, static_cast<double>(ticks) * kClockTickSeconds, 0.0});
}

}  // namespace machine
