// Test helpers: what a speaker holds, taken off its queue, and expected entries compared with it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "machine/speaker.h"

namespace effects_test {

// Every entry queued so far, oldest first; the speaker is left empty.
inline std::vector<machine::SoundEntry> drain(machine::Speaker& speaker) {
    std::vector<machine::SoundEntry> entries;
    machine::SoundEntry entry;
    while (speaker.entries().tryPop(entry)) {
        entries.push_back(entry);
    }
    return entries;
}

// Expected figures are written to 2 decimals of a hertz and 4 decimals of a second.
inline constexpr float kHertzTolerance = 0.006F;
inline constexpr double kSecondsTolerance = 0.00006;

inline void expectEntries(const std::vector<machine::SoundEntry>& actual,
                          const std::vector<machine::SoundEntry>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i);
        EXPECT_NEAR(actual[i].frequency, expected[i].frequency, kHertzTolerance);
        EXPECT_NEAR(actual[i].soundSeconds, expected[i].soundSeconds, kSecondsTolerance);
        EXPECT_NEAR(actual[i].silentSeconds, expected[i].silentSeconds, kSecondsTolerance);
    }
}

inline double totalSeconds(const std::vector<machine::SoundEntry>& entries) {
    double total = 0.0;
    for (const machine::SoundEntry& entry : entries) {
        total += entry.soundSeconds + entry.silentSeconds;
    }
    return total;
}

}  // namespace effects_test
