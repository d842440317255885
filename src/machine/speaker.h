// The speaker: a first-in first-out queue of notes played in the background.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace machine {

// One entry: a frequency (0 for silence) sounding for a time, then silence for a time.
struct SoundEntry {
    float frequency = 0.0F;
    double soundSeconds = 0.0;
    double silentSeconds = 0.0;
};

inline constexpr double kClockTickSeconds = 1.0 / 18.2;

// Lock-free for one producer (the game) and one consumer (the sound device).
class SoundQueue {
public:
    static constexpr std::size_t kCapacity = 256;

    bool tryPush(const SoundEntry& entry);
    bool tryPop(SoundEntry& entry);
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    bool full() const { return size() == kCapacity; }

private:
    std::array<SoundEntry, kCapacity> entries_{};
    std::atomic<std::size_t> head_{0};  // next to pop, written by the consumer
    std::atomic<std::size_t> tail_{0};  // next to push, written by the producer
};

// What plays the queue. Asked to make room when the queue is full.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual void makeRoom(SoundQueue& queue) = 0;
};

class Speaker {
public:
    // Appends an entry; when the queue is full the device is asked to make room first. With no
    // device, the oldest entry is dropped.
    void queue(const SoundEntry& entry);
    // A tone of `hz` for `ticks` clock ticks of 1/18.2 s, queued behind the music.
    void tone(float hz, float ticks);

    void setDevice(SoundDevice* device) { device_ = device; }
    SoundQueue& entries() { return queue_; }
    const SoundQueue& entries() const { return queue_; }

private:
    SoundQueue queue_;
    SoundDevice* device_ = nullptr;
};

}  // namespace machine
