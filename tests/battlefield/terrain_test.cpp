// The ground of a battle: plateaus, guns, hill or slope, from eight draws.
#include "battlefield/terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "machine/random.h"
#include "support/scripted_random.h"

namespace {

using battlefield::generateTerrain;
using battlefield::Terrain;
using state::BattleState;
using test_support::ScriptedRandom;

// The largest number the game's generator returns.
const float kLargestDraw = 1.0F - std::ldexp(1.0F, -24);

// The column number is the index itself, with no shift: ground runs over entries 1 to
// state::kColumns, and entry 0 is not part of it.
float heightAt(const BattleState& state, int column) {
    return state.heights[static_cast<std::size_t>(column)];
}

// One scripted draw for each value generateTerrain picks, declared in the order it takes them. The
// zero defaults let a test name just the draws it cares about; designated initialisers must keep
// this order too.
struct Draws {
    float leftEnd = 0.0F;
    float rightStart = 0.0F;
    float leftGun = 0.0F;
    float rightGun = 0.0F;
    float leftHeight = 0.0F;
    float rightHeight = 0.0F;
    float peakX = 0.0F;
    float peakHeight = 0.0F;

    ScriptedRandom source() const {
        return ScriptedRandom{leftEnd,    rightStart,  leftGun, rightGun,
                              leftHeight, rightHeight, peakX,   peakHeight};
    }
};

// Builds the ground from the eight scripted draws and checks that none is left over, so a
// generator that skipped a draw fails here even if the ground looks right.
Terrain generate(BattleState& state, const Draws& draws) {
    ScriptedRandom random = draws.source();
    const Terrain terrain = generateTerrain(state, random);
    EXPECT_EQ(random.remaining(), 0U);
    return terrain;
}

// The highest column strictly between the plateaus; the first one on a tie.
int highestBetween(const BattleState& state, const Terrain& terrain) {
    // There is always a column to start from: the left plateau ends at 112 at the latest and the
    // right one starts at 198 at the earliest.
    int best = terrain.leftPlateauEnd + 1;
    for (int x = best; x < terrain.rightPlateauStart; ++x) {
        if (heightAt(state, x) > heightAt(state, best)) {
            best = x;
        }
    }
    return best;
}

// On a single slope the columns between the plateaus all lie below the higher plateau, so the
// comparison fails. Equality counts as a hill: a peak level with the higher plateau still has a
// falling flank on its other side. Columns 1 and kColumns stand for the plateaus because they lie
// on them whatever the draws.
bool isHill(const BattleState& state, const Terrain& terrain) {
    const float higherPlateau = std::max(heightAt(state, 1), heightAt(state, state::kColumns));
    return heightAt(state, highestBetween(state, terrain)) >= higherPlateau;
}

// What must hold for every generation, whatever the draws.
void expectSoundGround(const BattleState& state, const Terrain& terrain) {
    const int left = terrain.leftPlateauEnd;
    const int right = terrain.rightPlateauStart;
    EXPECT_GE(left, 53);
    EXPECT_LE(left, 112);
    EXPECT_GE(right, 198);
    EXPECT_LE(right, 257);

    // Guns stand on whole columns of their own plateau. The left one is floor((left − 20) × draw +
    // 20), so it stays below the plateau's end; the right one is floor((300 − right) × draw +
    // right), so it stays below 300.
    const float leftGun = state::side(state, state::SideId::left).gunX;
    const float rightGun = state::side(state, state::SideId::right).gunX;
    EXPECT_EQ(leftGun, std::floor(leftGun));
    EXPECT_EQ(rightGun, std::floor(rightGun));
    EXPECT_GE(leftGun, 20.0F);
    EXPECT_LE(leftGun, static_cast<float>(left - 1));
    EXPECT_GE(rightGun, static_cast<float>(right));
    EXPECT_LE(rightGun, 299.0F);

    for (int x = 1; x <= state::kColumns; ++x) {
        const float h = heightAt(state, x);
        // Written as a negated range so that a NaN, for which both comparisons are false, is
        // reported too. The first bad column ends the check, which saves up to 320 messages about
        // one fault.
        if (!(h >= 15.0F && h < 140.0F)) {
            ADD_FAILURE() << "height " << h << " at column " << x;
            return;
        }
    }
    // ASSERT_EQ leaves this function but not the test that called it, which is why the looping
    // tests ask HasFailure afterwards.
    for (int x = 1; x <= left; ++x) {
        ASSERT_EQ(heightAt(state, x), heightAt(state, 1)) << "left plateau, column " << x;
    }
    for (int x = right; x <= state::kColumns; ++x) {
        ASSERT_EQ(heightAt(state, x), heightAt(state, state::kColumns)) << "right plateau, column " << x;
    }
    EXPECT_EQ(std::min(heightAt(state, 1), heightAt(state, state::kColumns)), 15.0F);

    // The peak column is floor(draw × (right − left − 20)) + left + 10, hence the bounds left + 10
    // and right − 11. On a slope the highest column is simply the one beside the higher plateau,
    // so these bounds apply to hills alone.
    if (isHill(state, terrain)) {
        const int peakX = highestBetween(state, terrain);
        EXPECT_GE(peakX, left + 10);
        EXPECT_LE(peakX, right - 11);
        EXPECT_GE(heightAt(state, peakX), 50.0F);
    }
}

TEST(Terrain, DrawsOfZeroGiveTheLowestNarrowestField) {
    BattleState state;
    const Terrain terrain = generate(state, Draws{});

    EXPECT_EQ(terrain.leftPlateauEnd, 53);
    EXPECT_EQ(terrain.rightPlateauStart, 198);
    EXPECT_EQ(state::side(state, state::SideId::left).gunX, 20.0F);
    EXPECT_EQ(state::side(state, state::SideId::right).gunX, 198.0F);
    EXPECT_EQ(heightAt(state, 1), 15.0F);
    EXPECT_EQ(heightAt(state, 320), 15.0F);
    EXPECT_EQ(heightAt(state, 63), 50.0F);
    expectSoundGround(state, terrain);

    // A hill: the left flank climbs over 54..62 to the peak at 63, the right flank falls over
    // 64..197. Each flank is half a cosine wave of amplitude 17.5 around 32.5, one step per
    // column, the step being 180° over the column distance plus one.
    const double pi = std::acos(-1.0);
    // A phase of −180° gives 15, the plateau, and 0° gives 50, the peak. On the left the step is
    // 180/11, about 16.4°, so column 54 is at about 15.7 and column 62, at −32.7°, at about 47.2;
    // the peak itself is not on this curve's grid.
    auto flank = [&](double phaseDegrees) { return std::cos(phaseDegrees * pi / 180.0) * 17.5 + 32.5; };
    for (int x = 54; x <= 62; ++x) {
        EXPECT_NEAR(heightAt(state, x), flank(-180.0 + (x - 53) * (180.0 / 11.0)), 1e-4) << x;
        EXPECT_LT(heightAt(state, x - 1), heightAt(state, x)) << x;
    }
    for (int x = 64; x <= 197; ++x) {
        EXPECT_NEAR(heightAt(state, x), flank((x - 63) * (180.0 / 136.0)), 1e-4) << x;
        EXPECT_GT(heightAt(state, x - 1), heightAt(state, x)) << x;
    }
}

// Draws just below 1, up to the largest the generator returns. For the largest, single-precision
// rounding alone would put the left plateau's end at 113, the right plateau's start at 258 and the
// peak at 140.
class LargestDraws : public testing::TestWithParam<float> {};

// With all draws equal the raw plateaus are equal too, so both end at 15 and the ground is a hill.
// The peak column is floor(125 × u) + 122 = 124 + 122 = 246, where 125 is 257 − 112 − 20.
TEST_P(LargestDraws, KeepEveryValueInItsRange) {
    const float u = GetParam();
    BattleState state;
    const Terrain terrain = generate(state, Draws{u, u, u, u, u, u, u, u});

    EXPECT_EQ(terrain.leftPlateauEnd, 112);
    EXPECT_EQ(terrain.rightPlateauStart, 257);
    EXPECT_EQ(state::side(state, state::SideId::left).gunX, 111.0F);
    EXPECT_EQ(state::side(state, state::SideId::right).gunX, 299.0F);
    EXPECT_EQ(highestBetween(state, terrain), 246);
    EXPECT_LT(heightAt(state, 246), 140.0F);
    EXPECT_GT(heightAt(state, 246), 139.99F);
    expectSoundGround(state, terrain);
}

// 0.99999 is far enough below 1 for plain rounding to stay in range (60 × 0.99999 + 53 is about
// 112.9994). The largest float below 1 is 1 − 2^-24, the same number as kLargestDraw.
INSTANTIATE_TEST_SUITE_P(JustBelowOne, LargestDraws,
                         testing::Values(0.99999F, kLargestDraw, std::nextafter(1.0F, 0.0F)));

TEST(Terrain, PlainRoundingOfTheLargestDrawWouldLeaveTheRanges) {
    // Why the ranges need holding: the formulas as written, in single precision.
    EXPECT_EQ(std::floor(kLargestDraw * 60.0F + 53.0F), 113.0F);
    // The product rounds to 90 − 2^-17. Adding 50 then lands halfway between 140 and the next
    // float below it, and the tie goes to the even one, 140, which the height check above
    // excludes.
    EXPECT_EQ(kLargestDraw * 90.0F + 50.0F, 140.0F);
}

// Every mix of the smallest, a middle and the largest draw at each of the eight places.
TEST(Terrain, EveryMixOfExtremeDrawsStaysInRange) {
    const std::vector<float> values = {0.0F, 0.5F, kLargestDraw};
    // A counter in base 3 with one digit per draw, the lowest place first; each digit is an index
    // into values, which makes 3^8 = 6561 mixes.
    std::vector<std::size_t> digits(8, 0);
    for (;;) {
        std::vector<float> draws;
        draws.reserve(digits.size());
        for (const std::size_t digit : digits) {
            draws.push_back(values[digit]);
        }
        BattleState state;
        ScriptedRandom random(draws);
        const Terrain terrain = generateTerrain(state, random);
        SCOPED_TRACE(testing::PrintToString(draws));
        expectSoundGround(state, terrain);
        // Stops at the first bad mix; the trace above names its eight draws.
        if (testing::Test::HasFailure()) {
            return;
        }
        // Adds one with carry: a digit that reaches 3 goes back to 0 and the next place is raised,
        // so 2,0,… is followed by 0,1,…. When the carry runs off the last place, all mixes have
        // been tried.
        std::size_t place = 0;
        while (place < digits.size() && ++digits[place] == values.size()) {
            digits[place] = 0;
            ++place;
        }
        if (place == digits.size()) {
            break;
        }
    }
}

TEST(Terrain, TakesExactlyEightDrawsAndReportsThemInOrder) {
    // Nine values for eight draws: a ninth draw would find a value and show up in taken().
    const std::vector<float> script = {0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 0.7F, 0.8F, 0.9F};
    BattleState state;
    ScriptedRandom random(script);
    const Terrain terrain = generateTerrain(state, random);
    EXPECT_EQ(random.taken(), 8U);
    for (std::size_t i = 0; i < terrain.draws.size(); ++i) {
        EXPECT_EQ(terrain.draws[i], script[i]) << i;
    }
}

TEST(Terrain, EachDrawDecidesItsOwnValue) {
    // 0.5 at each place in turn, 0 elsewhere: only the value of that place moves.
    BattleState state;
    Terrain terrain = generate(state, Draws{.leftEnd = 0.5F});
    EXPECT_EQ(terrain.leftPlateauEnd, 83);
    EXPECT_EQ(terrain.rightPlateauStart, 198);

    terrain = generate(state, Draws{.rightStart = 0.5F});
    EXPECT_EQ(terrain.leftPlateauEnd, 53);
    EXPECT_EQ(terrain.rightPlateauStart, 228);

    generate(state, Draws{.leftGun = 0.5F});
    EXPECT_EQ(state::side(state, state::SideId::left).gunX, 36.0F);  // floor(33 × 0.5 + 20)
    EXPECT_EQ(state::side(state, state::SideId::right).gunX, 198.0F);

    // The same state is used again, and its left gun was at 36 after the previous call, so finding
    // 20 also shows that each generation places the guns anew.
    generate(state, Draws{.rightGun = 0.5F});
    EXPECT_EQ(state::side(state, state::SideId::left).gunX, 20.0F);
    EXPECT_EQ(state::side(state, state::SideId::right).gunX, 249.0F);  // floor(102 × 0.5 + 198)

    terrain = generate(state, Draws{.peakX = 0.5F});
    EXPECT_EQ(highestBetween(state, terrain), 125);  // floor(0.5 × 125) + 63
    EXPECT_EQ(heightAt(state, 125), 50.0F);

    // The height of the peak is draw × 90 + 50, here 45 + 50; its column stays at 53 + 10.
    terrain = generate(state, Draws{.peakHeight = 0.5F});
    EXPECT_EQ(highestBetween(state, terrain), 63);
    EXPECT_EQ(heightAt(state, 63), 95.0F);
}

// The raw height of a plateau is draw × 98 + 2. Both are shifted by the same amount so that the
// lower becomes 15, which keeps their difference: 51 − 26.5 + 15 = 39.5.
struct Normalisation {
    const char* name;
    float leftDraw;
    float rightDraw;
    float leftHeight;
    float rightHeight;
};

class PlateauNormalisation : public testing::TestWithParam<Normalisation> {};

TEST_P(PlateauNormalisation, LowerPlateauBecomesFifteen) {
    const Normalisation& c = GetParam();
    BattleState state;
    const Terrain terrain = generate(state, Draws{.leftHeight = c.leftDraw, .rightHeight = c.rightDraw});
    EXPECT_EQ(heightAt(state, 1), c.leftHeight);
    EXPECT_EQ(heightAt(state, 320), c.rightHeight);
    expectSoundGround(state, terrain);
}

// Raw heights: 0.25 gives 26.5, 0.5 gives 51, 0.3 gives 31.4 on both sides.
INSTANTIATE_TEST_SUITE_P(Plateaus, PlateauNormalisation,
                         testing::Values(Normalisation{"lowerLeft", 0.25F, 0.5F, 15.0F, 39.5F},
                                         Normalisation{"lowerRight", 0.5F, 0.25F, 39.5F, 15.0F},
                                         Normalisation{"equal", 0.3F, 0.3F, 15.0F, 15.0F}),
                         [](const testing::TestParamInfo<Normalisation>& caseInfo) {
                             // GoogleTest builds the test's name from this, so the names must
                             // differ and hold nothing but letters, digits and underscores.
                             return caseInfo.param.name;
                         });

TEST(Terrain, PlateauAboveThePeakGivesOneSlopeOverThePeak) {
    // Left plateau 15 − 2 + 99.02, right 15, peak 50 at column 63: the peak lies between the
    // plateaus, so one falling slope runs from column 54 to 197 and column 63 is on it.
    BattleState state;
    const Terrain terrain = generate(state, Draws{.leftHeight = 0.99F});
    const float top = heightAt(state, 1);
    EXPECT_FLOAT_EQ(top, 112.02F);
    EXPECT_EQ(heightAt(state, 320), 15.0F);
    EXPECT_FALSE(isHill(state, terrain));
    // On the slope column 63 is ten steps down, at about 12.3°, which gives about 110.9, far above
    // the peak's 50.
    EXPECT_NE(heightAt(state, 63), 50.0F);

    const double pi = std::acos(-1.0);
    // The slope is half a cosine wave from the left plateau down to 15, so its amplitude is half
    // the difference, about 48.5. The step below is 180° over 198 − 53 + 1 = 146.
    const double amplitude = (static_cast<double>(top) - 15.0) * 0.5;
    for (int x = 54; x <= 197; ++x) {
        const double phase = (x - 53) * (180.0 / 146.0);
        EXPECT_NEAR(heightAt(state, x), std::cos(phase * pi / 180.0) * amplitude + amplitude + 15.0, 1e-3)
            << x;
        EXPECT_GT(heightAt(state, x - 1), heightAt(state, x)) << x;
    }
    expectSoundGround(state, terrain);
}

TEST(Terrain, PeakAsHighAsTheHigherPlateauGivesAFlatFlank) {
    // Left plateau 15 − 2 + 51.765625 = 64.765625, the peak 42/256 × 90 + 50, just as high.
    BattleState state;
    // Fractions of 256 keep both sums exact in a float, so the two heights are truly equal. A peak
    // even slightly lower than the plateau would give a single slope instead.
    const Terrain terrain =
        generate(state, Draws{.leftHeight = 130.0F / 256.0F, .peakHeight = 42.0F / 256.0F});
    const float level = heightAt(state, 1);
    EXPECT_EQ(level, 64.765625F);
    for (int x = 1; x <= 63; ++x) {
        EXPECT_EQ(heightAt(state, x), level) << x;
    }
    for (int x = 64; x <= 197; ++x) {
        EXPECT_GT(heightAt(state, x - 1), heightAt(state, x)) << x;
    }
    // expectSoundGround does not fit this ground: with the left flank level, highestBetween
    // returns column 54, the first of the tie, and not the peak at 63.
    EXPECT_TRUE(isHill(state, terrain));
}

TEST(Terrain, LeavesEntryZeroAlone) {
    BattleState state;
    // 7 lies below the lowest ground of 15, so no generated height could be mistaken for it.
    state.heights[0] = 7.0F;
    generate(state, Draws{.leftEnd = 0.4F, .leftHeight = 0.9F});
    EXPECT_EQ(state.heights[0], 7.0F);
}

TEST(Terrain, ManyBattlesFromTheGameGenerator) {
    constexpr int kBattles = 20000;
    machine::Random random;
    random.seedRandom(12345);
    BattleState state;
    int hills = 0;
    for (int battle = 0; battle < kBattles; ++battle) {
        const Terrain terrain = generateTerrain(state, random);
        expectSoundGround(state, terrain);
        const float gap =
            state::side(state, state::SideId::right).gunX - state::side(state, state::SideId::left).gunX;
        // The guns are closest at 198 − 111 = 87 columns and furthest apart at 299 − 20 = 279.
        EXPECT_GE(gap, 87.0F);
        EXPECT_LE(gap, 279.0F);
        if (testing::Test::HasFailure()) {
            return;
        }
        if (isHill(state, terrain)) {
            ++hills;
        }
    }
    // A slope needs the higher plateau above the peak: 63³ / (3 × 90 × 98²), about one in ten.
    const double hillShare = static_cast<double>(hills) / kBattles;
    RecordProperty("hillShare", testing::PrintToString(hillShare));
    // The higher plateau stands at 15 + 98 × |u − v| and the peak at 50 + 90 × w, for independent
    // draws u, v and w. The plateau can thus exceed the lowest peak by at most 113 − 50 = 63, and
    // averaging over the draws gives a slope share of about 0.096. The expected hill share is
    // 0.904; over 20000 battles its standard deviation is about 0.002, so both limits are more
    // than six deviations away.
    EXPECT_GT(hillShare, 0.89);
    EXPECT_LT(hillShare, 0.92);
}

}  // namespace
