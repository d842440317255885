// The opening tunes as a headless run records them: their exact time, to the sample.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/music.h"
#include "hosts/headless/headless_host.h"
#include "support/shared_figures.h"

namespace {

TEST(OpeningSound, RecordingLastsExactlyWhatWasQueued) {
    hosts::headless::HeadlessHost host("");
    machine::Speaker speaker;
    speaker.setDevice(&host);
    effects::MusicState music;
    double queued = 0.0;
    // The entries are summed as they go into the queue: the queue is far smaller than the music,
    // so most of it is played into the recording while the rest is still being queued.
    for (const std::string_view tune :
         {effects::openingTune1, effects::openingTune2, effects::openingTune3}) {
        machine::Speaker counter;
        effects::playMacro(counter, music, tune);
        machine::SoundEntry entry;
        while (counter.entries().tryPop(entry)) {
            queued += entry.soundSeconds;
            queued += entry.silentSeconds;
            speaker.queue(entry);
        }
    }
    const std::size_t samples = host.recording(speaker.entries()).size();
    RecordProperty("samples", std::to_string(samples));
    EXPECT_EQ(static_cast<long long>(samples), std::llround(queued * machine::kSampleRate));
    EXPECT_NEAR(static_cast<double>(samples) / machine::kSampleRate, test_support::kOpeningTunesSeconds,
                0.0005);
}

}  // namespace
