// The landing tones on the speaker's queue.
#include "effects/tones.h"

#include <gtest/gtest.h>

#include "sound_entries.h"

namespace {

// Checks that each landing tone queues exactly one 179 Hz entry of the right length, and that a
// tone joins the end of the queue instead of replacing what is there. The table holds function
// pointers, so one test body serves both tones.
struct ToneCase {
    const char* name;
    void (*sound)(machine::Speaker&);
    double ticks;
};

class Tone : public testing::TestWithParam<ToneCase> {};

TEST_P(Tone, Queues179HertzForItsClockTicks) {
    machine::Speaker speaker;
    GetParam().sound(speaker);
    const auto queued = effects_test::drain(speaker);
    ASSERT_EQ(queued.size(), 1U);
    EXPECT_EQ(queued[0].frequency, 179.0F);
    // Ticks become seconds at 18.2 per second: 3 ticks last about 0.1648 s and 5 about 0.2747 s.
    EXPECT_NEAR(queued[0].soundSeconds + queued[0].silentSeconds, GetParam().ticks / 18.2, 1e-9);
    EXPECT_EQ(queued[0].silentSeconds, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Landing, Tone,
                         testing::Values(ToneCase{"crater", effects::craterTone, 3.0},
                                         ToneCase{"nearMiss", effects::nearMissTone, 5.0}),
                         [](const testing::TestParamInfo<ToneCase>& tone) { return tone.param.name; });

TEST(Tone, WaitsBehindTheMusicAlreadyQueued) {
    machine::Speaker speaker;
    speaker.queue({440.0F, 1.0, 0.0});
    effects::craterTone(speaker);
    const auto queued = effects_test::drain(speaker);
    ASSERT_EQ(queued.size(), 2U);
    EXPECT_EQ(queued[0].frequency, 440.0F);
    EXPECT_EQ(queued[1].frequency, 179.0F);
}

}  // namespace
