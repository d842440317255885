// Renders queued speaker entries as a band-limited square wave.
#pragma once

#include <cstdint>
#include <span>

#include "machine/speaker.h"

namespace machine {

// The rate every host plays the speaker at, and writes its sound files at.
inline constexpr int kSampleRate = 48000;

// Pulls entries from the queue as it renders; silence while the queue is empty. Entry boundaries
// fall on the sample nearest their exact time, so the total length never drifts. PolyBLEP keeps
// the edges band-limited; each note fades in and out over about a millisecond; there is no DC
// offset. Safe to call from an audio thread: it only pops from the queue.
class SquareWave {
public:
    explicit SquareWave(int sampleRate);

    void render(SoundQueue& queue, std::span<std::int16_t> out);
    // True when nothing is playing and nothing more was queued.
    bool idle(const SoundQueue& queue) const;
    int sampleRate() const { return sampleRate_; }

private:
    int sampleRate_;
    // Playback state of the current entry.
    SoundEntry current_{};
    bool playing_ = false;
    double entryStart_ = 0.0;       // exact start time of the current entry, seconds
    std::int64_t sampleIndex_ = 0;  // samples rendered so far
    std::int64_t soundEnd_ = 0;     // sample where the sounding part ends
    std::int64_t entryEnd_ = 0;     // sample where the entry ends
    double phase_ = 0.0;            // in cycles, 0..1
};

}  // namespace machine
