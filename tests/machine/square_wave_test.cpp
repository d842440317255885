// The square-wave renderer: timing to the sample, pitch, shape and band limit.
#include "machine/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace machine {
namespace {

// Plays lists of sound entries through the renderer and checks the samples that come out.
// renderAll drives one wave and its queue to the end and returns the whole recording, which the
// tests measure for length, pitch, level, silence and note starts. The band limit is judged
// against a plain two-level square wave: both signals are Hann windowed and transformed to a
// spectrum, and the shares of energy lying off the harmonics are compared. Sample counts in the
// tests assume 48000 samples a second; entry lengths are in seconds.
constexpr int kRate = 48000;

// Renders the entries one sample at a time, topping up the queue as it empties, until the wave
// has nothing more to play.
std::vector<std::int16_t> renderAll(const std::vector<SoundEntry>& entries, int rate = kRate) {
    SquareWave wave(rate);
    SoundQueue queue;
    std::size_t next = 0;
    std::vector<std::int16_t> out;
    while (true) {
        // next moves on only after a successful push, so an entry the full queue refuses is
        // offered again one sample later. Long lists thus play whole and in order.
        while (next < entries.size() && queue.tryPush(entries[next])) {
            ++next;
        }
        if (next == entries.size() && wave.idle(queue)) {
            return out;
        }
        // The vector grows before the span is taken: push_back may move the storage, and a span
        // made earlier would point at the old one.
        out.push_back(0);
        wave.render(queue, std::span<std::int16_t>(&out.back(), 1));
    }
}

// Frequency from the rising zero crossings, located between samples by interpolation.
double measuredFrequency(const std::vector<std::int16_t>& samples, int rate) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double before = samples[i - 1];
            const double after = samples[i];
            // The line between the two samples meets zero at before / (before - after) of the way:
            // -100 at index 4 and 300 at index 5 give 4 + 100 / 400 = 4.25. before is negative and
            // after is not, so the divisor is never zero.
            crossings.push_back(static_cast<double>(i - 1) + before / (before - after));
        }
    }
    if (crossings.size() < 2) {
        return 0.0;
    }
    // n crossings enclose n - 1 periods: 11 crossings spread over 1000 samples at 48000 Hz give 10
    // * 48000 / 1000 = 480 Hz.
    return static_cast<double>(crossings.size() - 1) * rate / (crossings.back() - crossings.front());
}

TEST(SquareWave, ToneHasItsPitchAndLengthToTheSample) {
    for (const double hz : {110.0, 440.0, 1000.0, 3951.0}) {
        const std::vector<std::int16_t> out =
            renderAll({SoundEntry{static_cast<float>(hz), 9.0 / 18.2, 0.0}});
        // 9 / 18.2 s is 23736.26 samples, so the tone must last 23736.
        EXPECT_EQ(static_cast<long long>(out.size()), std::llround(9.0 * kRate / 18.2)) << hz;
        EXPECT_NEAR(measuredFrequency(out, kRate), hz, hz * 0.002) << hz;
    }
}

TEST(SquareWave, ComfortableLevelNoDcAndSoftEdges) {
    const std::vector<std::int16_t> out = renderAll({SoundEntry{440.0F, 0.5, 0.0}});
    int peak = 0;
    double sum = 0.0;
    for (const std::int16_t s : out) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        sum += s;
    }
    EXPECT_GT(peak, 0.25 * 32767);
    EXPECT_LT(peak, 0.35 * 32767);
    // Half a second at 440 Hz holds 220 whole cycles, so a symmetrical wave averages out close to
    // zero.
    EXPECT_LT(std::abs(sum / static_cast<double>(out.size())), 0.002 * peak);
    // The fade: the first and last samples are near silence, full level comes within 2 ms.
    EXPECT_LT(std::abs(out.front()), peak / 50);
    EXPECT_LT(std::abs(out.back()), peak / 50);
    // 12 samples, a quarter of a millisecond, where the fade must still be under half level. The
    // 96 samples checked next outlast a 440 Hz half cycle of about 54.5.
    const auto early =
        std::max_element(out.begin(), out.begin() + kRate / 4000,
                         [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
    EXPECT_LT(std::abs(*early), peak / 2);
    const auto ramped =
        std::max_element(out.begin(), out.begin() + kRate / 500,
                         [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
    EXPECT_GT(std::abs(*ramped), peak * 9 / 10);
}

TEST(SquareWave, SilenceForRestsSilentPartsAndAnEmptyQueue) {
    const std::vector<std::int16_t> out =
        renderAll({SoundEntry{0.0F, 0.1, 0.0}, SoundEntry{440.0F, 0.05, 0.05}, SoundEntry{440.0F, 0.0, 0.0}});
    // 4800 samples of rest, 2400 of tone and 2400 of silent part; the entry of no length adds
    // none. This is an assertion because the ranges below reach up to sample 9600.
    ASSERT_EQ(out.size(), 0.2 * kRate);
    const auto isSilent = [&out](std::size_t from, std::size_t to) {
        return std::all_of(out.begin() + static_cast<std::ptrdiff_t>(from),
                           out.begin() + static_cast<std::ptrdiff_t>(to),
                           [](std::int16_t s) { return s == 0; });
    };
    EXPECT_TRUE(isSilent(0, 4800));
    EXPECT_FALSE(isSilent(4800, 7200));
    EXPECT_TRUE(isSilent(7200, 9600));

    SquareWave wave(kRate);
    SoundQueue queue;
    // Prefilled with a non-zero value, so that the check can tell written silence from a buffer
    // left alone.
    std::vector<std::int16_t> buffer(1000, 1234);
    wave.render(queue, buffer);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_TRUE(wave.idle(queue));
}

TEST(SquareWave, LongSequencesKeepExactTimeWithoutDrift) {
    // Notes of awkward lengths, each followed by a short rest, as staccato music plays them.
    std::vector<SoundEntry> entries;
    double exactEnd = 0.0;
    long long roundedOneByOne = 0;
    std::vector<long long> soundStarts;
    for (int n = 0; n < 1500; ++n) {
        const double sound = (1.0 + n % 3) / 18.2 * 7.0 / 8.0;
        const double silent = (1.0 + n % 3) / 18.2 / 8.0;
        soundStarts.push_back(std::llround(exactEnd * kRate));
        entries.push_back(SoundEntry{static_cast<float>(262 + n % 5 * 50), sound, silent});
        exactEnd += sound;
        exactEnd += silent;
        // Rounding part by part drifts: the three note lengths come to 2638 + 5274 + 7912 = 15824
        // samples against an exact 15824.18, about 88 samples short after 500 rounds.
        roundedOneByOne += std::llround(sound * kRate) + std::llround(silent * kRate);
    }
    const std::vector<std::int16_t> out = renderAll(entries);
    const long long exactSamples = std::llround(exactEnd * kRate);
    ASSERT_NE(roundedOneByOne, exactSamples) << "the sequence does not tell drift from exact time";
    EXPECT_EQ(static_cast<long long>(out.size()), exactSamples);
    // Every note starts on the sample nearest its exact time: the first sound after each rest.
    for (std::size_t n = 1; n < soundStarts.size(); n += 97) {
        // The loop starts at note 1 because note 0 starts at sample 0 and has no rest before it to
        // look at.
        const auto start = static_cast<std::size_t>(soundStarts[n]);
        EXPECT_EQ(out[start - 1], 0) << n;
        EXPECT_TRUE(out[start] != 0 || out[start + 1] != 0) << n;
    }
}

// Share of the spectrum's energy that lies away from the fundamental and its harmonics.
double energyOffHarmonics(const std::vector<double>& samples, double fundamental, int rate) {
    const std::size_t n = samples.size();
    std::vector<double> cosines(n);
    std::vector<double> sines(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        cosines[i] = std::cos(angle);
        sines[i] = std::sin(angle);
    }
    const double binWidth = static_cast<double>(rate) / static_cast<double>(n);
    double total = 0.0;
    double off = 0.0;
    for (std::size_t k = 1; k <= n / 2; ++k) {
        double re = 0.0;
        double im = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            // Cosine and sine repeat after n steps, so the angle of k * i is looked up by its
            // remainder: with n = 4800, k = 7 and i = 1000, 7000 becomes 2200.
            const std::size_t at = (k * i) % n;
            re += samples[i] * cosines[at];
            im -= samples[i] * sines[at];
        }
        const double energy = re * re + im * im;
        total += energy;
        const double hz = static_cast<double>(k) * binWidth;
        const double harmonic = std::round(hz / fundamental) * fundamental;
        // Four bins either side allow for the width the window gives each line. With 10 Hz bins
        // and a 3130 Hz fundamental, 7000 Hz is nearest to 6260 and counts as off; bins up to 40
        // Hz count as near harmonic zero.
        if (std::abs(hz - harmonic) > 4.0 * binWidth) {
            off += energy;
        }
    }
    return off / total;
}

std::vector<double> hannWindowed(const std::vector<double>& samples) {
    std::vector<double> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The weight is 0 at the first sample and 1 in the middle, which keeps the cut ends of the
        // excerpt from smearing energy across the spectrum.
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) /
                                              static_cast<double>(samples.size()));
        out[i] = samples[i] * w;
    }
    return out;
}

TEST(SquareWave, FarLessAliasingThanANaiveSquareWave) {
    constexpr double kHz = 3130.0;  // high, so that many harmonics fold back below half the rate
    const std::vector<std::int16_t> out = renderAll({SoundEntry{static_cast<float>(kHz), 0.3, 0.0}});
    constexpr std::size_t kLength = 4800;  // 10 Hz bins: every harmonic and fold lies on a bin
    // The middle 4800 of 14400 samples, clear of the fades at both ends.
    const std::size_t from = (out.size() - kLength) / 2;
    std::vector<double> rendered(kLength);
    std::vector<double> naive(kLength);
    for (std::size_t i = 0; i < kLength; ++i) {
        rendered[i] = out[from + i];
        const double phase = std::fmod(kHz * static_cast<double>(from + i) / kRate, 1.0);
        naive[i] = phase < 0.5 ? 9830.0 : -9830.0;
    }
    const double renderedOff = energyOffHarmonics(hannWindowed(rendered), kHz, kRate);
    const double naiveOff = energyOffHarmonics(hannWindowed(naive), kHz, kRate);
    RecordProperty("renderedOff", std::to_string(renderedOff));
    RecordProperty("naiveOff", std::to_string(naiveOff));
    // Without real aliasing in the naive wave the ratio below would prove nothing. Its ninth
    // harmonic, 28170 Hz, folds to 19830 Hz, 1050 Hz from the nearest harmonic.
    EXPECT_GT(naiveOff, 0.005) << "the naive wave should alias audibly";
    EXPECT_LT(renderedOff, naiveOff / 10.0) << renderedOff << " vs naive " << naiveOff;
}

}  // namespace
}  // namespace machine
