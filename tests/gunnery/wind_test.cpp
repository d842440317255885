// The base wind of a battle and the wind of each turn.
#include "gunnery/wind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "machine/random.h"
#include "support/scripted_random.h"

namespace {

using state::BattleState;
using state::GameOptions;
using test_support::ScriptedRandom;

// Checks how the wind is drawn into a BattleState. One scripted draw sets baseWind for the battle,
// and each turn then takes that base, the spread in the options and one or more draws, and writes
// a whole, non-zero wind with its arrow. Exact results and the number of draws taken are pinned
// with scripted numbers, while a long run of the seeded game generator checks both ends of the
// range. The base must be in the state before a turn's wind is drawn.
constexpr std::uint8_t kLeft = 27;
constexpr std::uint8_t kRight = 26;

// 1 − 2^−24 is the largest float below 1, so it tests the open upper end of a draw in [0, 1).
const float kLargestDraw = 1.0F - std::ldexp(1.0F, -24);

GameOptions steadyWind() {
    return GameOptions{};
}

// The spread reaches to both sides of the base: v = base + spread × (2u − 1) for a draw u.
GameOptions varyingWind(float spread) {
    GameOptions options;
    options.windVaries = true;
    options.windSpread = spread;
    return options;
}

TEST(BaseWind, SpansMinusFiftyToFifty) {
    struct Case {
        float draw;
        float baseWind;
    };
    // The base is 100u − 50, so 0.25 gives 25 − 50 = −25.
    for (const Case c : {Case{0.0F, -50.0F}, Case{0.25F, -25.0F}, Case{0.5F, 0.0F}, Case{0.75F, 25.0F}}) {
        BattleState state;
        ScriptedRandom random{c.draw, 0.9F};
        gunnery::drawBaseWind(state, random);
        EXPECT_EQ(state.baseWind, c.baseWind) << c.draw;
        EXPECT_EQ(random.taken(), 1U);
    }
    BattleState state;
    ScriptedRandom random{kLargestDraw};
    gunnery::drawBaseWind(state, random);
    // The top of the range is open: even the largest draw stays just below 50.
    EXPECT_LT(state.baseWind, 50.0F);
    EXPECT_GT(state.baseWind, 49.99F);
}

struct WindCase {
    const char* name;
    float spread;
    float baseWind;
    std::vector<float> draws;
    float wind;
    std::uint8_t arrow;
    // A result of 0 is thrown away and costs another draw, so this count shows how many attempts
    // were made.
    std::size_t drawsTaken;
};

class TurnWind : public testing::TestWithParam<WindCase> {};

TEST_P(TurnWind, WholeNonZeroAndItsArrow) {
    const WindCase& c = GetParam();
    BattleState state;
    state.baseWind = c.baseWind;
    // No row expects 99, so a wind left unwritten fails the comparison.
    state.wind = 99.0F;
    ScriptedRandom random(c.draws);
    // The steady rows pass through here too, as a varying wind with spread 0.
    gunnery::drawWind(varyingWind(c.spread), state, random);
    EXPECT_EQ(state.wind, c.wind);
    EXPECT_EQ(state.windArrow, c.arrow);
    EXPECT_EQ(random.taken(), c.drawsTaken);
    // Drawing a turn's wind must leave the base alone, because the next turn starts from it again.
    EXPECT_EQ(state.baseWind, c.baseWind);
}

// The fraction is cut by rounding down, not towards zero: 0.47 gives 18.8 − 19.5 = −0.7 and so −1,
// while 0.52 gives 1.3 and so 1.
INSTANTIATE_TEST_SUITE_P(Winds, TurnWind,
                         testing::Values(
                             // Steady wind: every attempt gives the whole-number part of the base wind.
                             WindCase{"steadyBelowZero", 0.0F, -0.3F, {0.7F}, -1.0F, kLeft, 1},
                             WindCase{"steadyHigh", 0.0F, 49.99F, {0.2F}, 49.0F, kRight, 1},
                             WindCase{"steadyLowest", 0.0F, -50.0F, {0.9F}, -50.0F, kLeft, 1},
                             WindCase{"steadyOne", 0.0F, 1.0F, {0.4F}, 1.0F, kRight, 1},
                             // Spread 20 around 0.5: v = 40u − 19.5.
                             WindCase{"spreadLowest", 20.0F, 0.5F, {0.0F}, -20.0F, kLeft, 1},
                             WindCase{"spreadHighest", 20.0F, 0.5F, {kLargestDraw}, 20.0F, kRight, 1},
                             WindCase{"spreadOne", 20.0F, 0.5F, {0.52F}, 1.0F, kRight, 1},
                             WindCase{"spreadMinusOne", 20.0F, 0.5F, {0.47F}, -1.0F, kLeft, 1},
                             // 0.49 and 0.5 give 0 and are drawn again with fresh numbers.
                             WindCase{"zeroDrawnAgain", 20.0F, 0.5F, {0.49F, 0.5F, 0.75F}, 10.0F, kRight, 3},
                             WindCase{"zeroThenLeft", 20.0F, 0.5F, {0.49F, 0.1F}, -16.0F, kLeft, 2},
                             // Spread 1 around −0.5: v = 2u − 1.5 in [−1.5, 0.5).
                             WindCase{"spreadOneZeroes", 1.0F, -0.5F, {0.8F, 0.9F, 0.5F}, -1.0F, kLeft, 3},
                             WindCase{"spreadOneLowest", 1.0F, -0.5F, {0.75F, 0.2F}, -2.0F, kLeft, 2}),
                         [](const testing::TestParamInfo<WindCase>& caseInfo) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // the names must be unique.
                             return caseInfo.param.name;
                         });

TEST(TurnWind, RangesOverManyDrawsOfTheGameGenerator) {
    struct Case {
        float spread;
        float baseWind;
        int lowest;
        int highest;
    };
    machine::Random random;
    random.seedRandom(777);
    // The bounds are those of [base − spread, base + spread) after rounding down, without 0. Base
    // 0 with spread 7.5 covers [−7.5, 7.5), hence −8 to 7; base −0.5 with spread 1 would reach 0,
    // so −1 is its highest.
    for (const Case c : {Case{20.0F, 0.5F, -20, 20}, Case{1.0F, -0.5F, -2, -1}, Case{20.0F, -50.0F, -70, -31},
                         Case{20.0F, 49.99F, 29, 69}, Case{7.5F, 0.0F, -8, 7}}) {
        std::set<int> seen;
        BattleState state;
        state.baseWind = c.baseWind;
        // The rarest end is 29 in the 49.99 row: only v in [29.99, 30) gives it, about one draw in
        // 4000, so far fewer turns could miss it.
        for (int turn = 0; turn < 20000; ++turn) {
            gunnery::drawWind(varyingWind(c.spread), state, random);
            ASSERT_EQ(state.wind, std::floor(state.wind));
            ASSERT_NE(state.wind, 0.0F);
            ASSERT_EQ(state.windArrow, state.wind < 1.0F ? kLeft : kRight);
            seen.insert(static_cast<int>(state.wind));
        }
        SCOPED_TRACE(c.spread);
        EXPECT_EQ(*seen.begin(), c.lowest);
        EXPECT_EQ(*seen.rbegin(), c.highest);
        EXPECT_EQ(seen.count(0), 0U);
    }
}

// A steady base wind in [0, 1) would give a calm at every attempt: such a calm is 1 mph to the
// right at once, from a single draw.
TEST(SteadyWind, CalmBaseWindGivesOneToTheRight) {
    for (const float baseWind : {0.0F, 0.3F, 0.999F}) {
        BattleState state;
        state.baseWind = baseWind;
        // Starts with the wrong arrow, so the right one must really be written.
        state.windArrow = kLeft;
        ScriptedRandom random{0.6F};
        gunnery::drawWind(steadyWind(), state, random);
        EXPECT_EQ(state.wind, 1.0F) << baseWind;
        EXPECT_EQ(state.windArrow, kRight) << baseWind;
        EXPECT_EQ(random.taken(), 1U);
    }
}

// A spread under 1 is never asked at start-up, yet it must not hang either.
TEST(SteadyWind, NarrowSpreadAroundACalmFinishes) {
    BattleState state;
    state.baseWind = 0.5F;
    ScriptedRandom random{0.1F, 0.9F};
    // v = 0.1 + 0.8u stays within [0.1, 0.9), which rounds down to 0 for every draw; drawing again
    // until non-zero would never end.
    gunnery::drawWind(varyingWind(0.4F), state, random);
    EXPECT_EQ(state.wind, 1.0F);
    EXPECT_EQ(state.windArrow, kRight);
    EXPECT_EQ(random.taken(), 1U);
}

TEST(SteadyWind, HoldsForTheWholeBattleFromTheSameBase) {
    BattleState state;
    state.baseWind = -12.4F;
    ScriptedRandom random{0.0F, 0.5F, kLargestDraw};
    // The draws come from the bottom, middle and top of the range, yet −12.4 rounds down to −13
    // each time.
    for (int turn = 0; turn < 3; ++turn) {
        gunnery::drawWind(steadyWind(), state, random);
        EXPECT_EQ(state.wind, -13.0F);
        EXPECT_EQ(state.windArrow, kLeft);
    }
}

}  // namespace
