// Renders queued speaker entries as a band-limited square wave.
#include "machine/square_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace machine {
namespace {

constexpr double kPeak = 0.3 * 32767.0;  // about a third of full scale: loud enough, never harsh
constexpr double kRampSeconds = 0.0015;  // fade at each start and end of a note, against clicks
constexpr double kLongestEntrySeconds = 3600.0;
// Above this share of the sample rate a square wave cannot be drawn cleanly; the speaker's
// highest notes are far above hearing anyway, so they sound as silence.
constexpr double kHighestFrequencyShare = 0.45;

double usableSeconds(double seconds) {
    return std::isfinite(seconds) ? std::clamp(seconds, 0.0, kLongestEntrySeconds) : 0.0;
}

// The correction that turns a naive step at phase 0 into a band-limited one (PolyBLEP).
double polyBlep(double phase, double step) {
    if (phase < step) {
        const double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Raised-cosine fade in over the first `ramp` samples of a part and out over its last ones.
double envelope(std::int64_t position, std::int64_t length, double rampSamples) {
    const double ramp = std::max(1.0, std::min(rampSamples, static_cast<double>(length) / 2.0));
    const double fromStart = static_cast<double>(position) + 0.5;
    const double fromEnd = static_cast<double>(length - position) - 0.5;
    const double nearest = std::min(fromStart, fromEnd);
    if (nearest >= ramp) {
        return 1.0;
    }
    return 0.5 - 0.5 * std::cos(std::numbers::pi * nearest / ramp);
}

}  // namespace

SquareWave::SquareWave(int sampleRate) : sampleRate_(std::max(1, sampleRate)) {}

bool SquareWave::idle(const SoundQueue& queue) const {
    return queue.empty() && (!playing_ || sampleIndex_ >= entryEnd_);
}

void SquareWave::render(SoundQueue& queue, std::span<std::int16_t> out) {
    const double rate = sampleRate_;
    const double rampSamples = kRampSeconds * rate;
    const auto sampleAt = [rate](double seconds) { return std::llround(seconds * rate); };

    // Moves on to the next entry whenever the current one is over, so that the wave is idle as
    // soon as the last one ends.
    const auto advance = [&] {
        while (!playing_ || sampleIndex_ >= entryEnd_) {
            if (playing_) {
                // The entry is over; the next one starts at its exact end time, summed in the
                // same order as the end sample was found.
                entryStart_ += usableSeconds(current_.soundSeconds);
                entryStart_ += usableSeconds(current_.silentSeconds);
                playing_ = false;
            }
            SoundEntry next;
            if (!queue.tryPop(next)) {
                break;
            }
            // Straight after an entry the time goes on exactly; after a silence, from now.
            if (sampleIndex_ != entryEnd_) {
                entryStart_ = static_cast<double>(sampleIndex_) / rate;
            }
            current_ = next;
            const double soundTime = entryStart_ + usableSeconds(current_.soundSeconds);
            soundEnd_ = sampleAt(soundTime);
            entryEnd_ = sampleAt(soundTime + usableSeconds(current_.silentSeconds));
            phase_ = 0.25;  // start between two edges
            playing_ = true;
        }
    };

    advance();
    for (std::int16_t& sample : out) {
        double value = 0.0;
        if (playing_ && sampleIndex_ < soundEnd_) {
            const double frequency = static_cast<double>(current_.frequency);
            if (std::isfinite(frequency) && frequency > 0.0 && frequency < kHighestFrequencyShare * rate) {
                const std::int64_t soundStart = sampleAt(entryStart_);
                const double step = frequency / rate;
                double wave = phase_ < 0.5 ? 1.0 : -1.0;
                wave += polyBlep(phase_, step);
                wave -= polyBlep(std::fmod(phase_ + 0.5, 1.0), step);
                value = wave * envelope(sampleIndex_ - soundStart, soundEnd_ - soundStart, rampSamples);
                phase_ += step;
                if (phase_ >= 1.0) {
                    phase_ -= 1.0;
                }
            }
        }
        sample = static_cast<std::int16_t>(std::lround(value * kPeak));
        ++sampleIndex_;
        advance();
    }
}

}  // namespace machine
