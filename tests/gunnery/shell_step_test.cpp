// Single steps of a shell and the verdict on landings, worked out without any screen.
#include "gunnery/shell_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

namespace {

using gunnery::ShotOutcome;
using gunnery::StepResult;

// Columns run from 1 to kColumns and are used directly as indices, so element 0 keeps its zero and
// is not part of the ground.
gunnery::Heights levelGround(float height) {
    gunnery::Heights heights{};
    for (int column = 1; column <= state::kColumns; ++column) {
        heights[static_cast<std::size_t>(column)] = height;
    }
    return heights;
}

// A shell at rest at x0 in no wind: its first step puts it exactly at x0.
state::Shot restingShell(float x0, float y0) {
    state::Shot shot;
    shot.x0 = x0;
    shot.y0 = y0;
    return shot;
}

// `leaves` tells whether the shell is off the field at this column; if not, it is expected to land
// there.
struct EdgeCase {
    float shellX;
    bool leaves;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << "shellX " << c.shellX;
}

class ScreenEdge : public testing::TestWithParam<EdgeCase> {};

// The shell falls only 0.036 in the step, so at height 100 it is far above the middle ground of 10
// and far below the 150 at the edges. Landing therefore proves that the height of column 1 or 320
// was read. The limits apply to the unrounded column: 0.9 and 320.1 leave, although they would
// round to 1 and 320.
TEST_P(ScreenEdge, LeavesOnlyBeyondColumnsOneTo320) {
    const EdgeCase& c = GetParam();
    gunnery::Heights heights = levelGround(10.0F);
    heights[1] = 150.0F;  // high ground at both edges: a shell still on the field lands there
    heights[320] = 150.0F;
    state::Shot shot = restingShell(c.shellX, 100.0F);

    const gunnery::ShellStep step = gunnery::stepShell(shot, heights, 0.0F);

    EXPECT_EQ(shot.shellX, c.shellX);
    if (c.leaves) {
        EXPECT_EQ(step.result, StepResult::leftScreen);
        EXPECT_FALSE(step.plots);
    } else {
        // A landing step still plots its dot; only leaving the screen suppresses it.
        EXPECT_EQ(step.result, StepResult::landed) << "the edge column's own height was compared";
        EXPECT_TRUE(step.plots);
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, ScreenEdge,
                         testing::Values(EdgeCase{0.9F, true}, EdgeCase{1.0F, false}, EdgeCase{1.4F, false},
                                         EdgeCase{320.0F, false}, EdgeCase{320.1F, true},
                                         EdgeCase{-5.0F, true}));

// The leftover position of 77 and 88 must not be erased on the first step, since this flight has
// drawn nothing yet. From the second step on, the erased pixel must be exactly the one plotted
// before, or dots would stay behind along the path.
TEST(ShellStep, TheFirstStepErasesNothingAndLaterStepsEraseTheDotBefore) {
    const gunnery::Heights heights = levelGround(30.0F);
    state::Shot shot;
    shot.shellX = 77.0F;  // left over from an earlier flight
    shot.shellY = 88.0F;
    gunnery::launchShell(shot, heights, 50.0F, 45.0F, 10.0F);
    // The launch height is taken from the ground in the gun's column.
    EXPECT_EQ(shot.y0, 30.0F);

    const gunnery::ShellStep first = gunnery::stepShell(shot, heights, 5.0F);
    EXPECT_FALSE(first.erases);
    ASSERT_TRUE(first.plots);
    EXPECT_EQ(first.result, StepResult::flying);

    const gunnery::ShellStep second = gunnery::stepShell(shot, heights, 5.0F);
    ASSERT_TRUE(second.erases);
    EXPECT_EQ(second.erased.x, first.plotted.x);
    EXPECT_EQ(second.erased.y, first.plotted.y);
    // The shell moves about two columns a step here, so the two dots cannot share a pixel and the
    // check on the erased one means something.
    EXPECT_NE(second.plotted.x, first.plotted.x);
}

// The clearances are multiples of a quarter, which a float holds exactly, so 1.0 really tests the
// limit.
struct ClearanceCase {
    float clearance;  // height of the shell above the ground after the step
    StepResult result;
};

void PrintTo(const ClearanceCase& c, std::ostream* os) {
    *os << "clearance " << c.clearance;
}

class Clearance : public testing::TestWithParam<ClearanceCase> {};

// A first shell is stepped over ground of height 0 to learn its exact height afterwards, about
// 79.964. The ground in column 100 is then set below that by the wanted clearance, and an
// identical shell takes the same step. A clearance of exactly 1 still flies; 0.75 lands, and so
// does a shell already 3 below the ground.
TEST_P(Clearance, AShellLandsOnlyWhenLessThanOnePixelAboveTheGround) {
    const ClearanceCase& c = GetParam();
    gunnery::Heights heights = levelGround(0.0F);
    state::Shot probe = restingShell(100.0F, 80.0F);
    gunnery::stepShell(probe, heights, 0.0F);  // where the step takes the shell
    heights[100] = probe.shellY - c.clearance;
    // Guards the setup: if the subtraction had rounded, the case would test a different clearance
    // from the one it names.
    ASSERT_EQ(probe.shellY - heights[100], c.clearance);

    state::Shot shot = restingShell(100.0F, 80.0F);
    EXPECT_EQ(gunnery::stepShell(shot, heights, 0.0F).result, c.result);
}

INSTANTIATE_TEST_SUITE_P(Heights, Clearance,
                         testing::Values(ClearanceCase{1.0F, StepResult::flying},
                                         ClearanceCase{0.75F, StepResult::landed},
                                         ClearanceCase{-3.0F, StepResult::landed},
                                         ClearanceCase{1.25F, StepResult::flying}));

// Heights grow upward and pixel rows downward, so a shell above the top gets a negative row. The
// step must report it as still flying, since it can come down again.
TEST(ShellStep, AShellAboveTheTopIsPlottedOffTheScreenAndFliesOn) {
    const gunnery::Heights heights = levelGround(30.0F);
    state::Shot shot = restingShell(100.0F, 250.0F);

    const gunnery::ShellStep step = gunnery::stepShell(shot, heights, 0.0F);

    EXPECT_EQ(step.result, StepResult::flying);
    EXPECT_LT(step.plotted.y, 0);
}

// With no speed the shell only falls, by 0.4 * t * t: 0.036 at t 0.3 and 0.144 at t 0.6. Both
// steps are landings for stepShell; it is landingOutcome that passes over the first and calls the
// second a hit on the own gun.
TEST(ShellStep, TheMisfireShotLandsTwiceAndDestroysItsOwnGun) {
    for (const float sign : {1.0F, -1.0F}) {  // side 1 and side 2 (whose angle is negated)
        const gunnery::Heights heights = levelGround(42.0F);
        state::Shot shot;
        // Multiplying by -1 gives -0.0, the angle that side 2's misfire produces.
        gunnery::launchShell(shot, heights, 60.0F, sign * 0.0F, 0.0F);

        const gunnery::ShellStep first = gunnery::stepShell(shot, heights, 1.0F);
        EXPECT_EQ(first.result, StepResult::landed);
        EXPECT_NEAR(shot.shellY, 42.0F - 0.036F, 1e-5F);
        EXPECT_EQ(gunnery::landingOutcome(shot, 60.0F, 250.0F), std::nullopt) << "t 0.3 flies on";

        const gunnery::ShellStep second = gunnery::stepShell(shot, heights, 1.0F);
        EXPECT_EQ(second.result, StepResult::landed);
        EXPECT_NEAR(shot.shellX, 60.0128F, 5e-5F);
        EXPECT_NEAR(shot.shellY, 42.0F - 0.144F, 1e-5F);
        EXPECT_NEAR(shot.t, 0.6F, 1e-6F);
        EXPECT_EQ(gunnery::landingOutcome(shot, 60.0F, 250.0F), ShotOutcome::ownGunHit);
    }
}

// The count starts at 1 because the step that lands ends the loop without reaching its body. At
// 0.3 a step, 59 steps make 17.7.
TEST(ShellStep, CountsTheStepsOfTheLevelGroundShot) {
    const gunnery::Heights heights = levelGround(30.0F);
    state::Shot shot;
    gunnery::launchShell(shot, heights, 50.0F, 45.0F, 10.0F);
    int steps = 1;
    while (gunnery::stepShell(shot, heights, 5.0F).result == StepResult::flying) {
        ++steps;
        // Stops the test if the shell never lands, where the loop would otherwise run on.
        ASSERT_LT(steps, 1000);
    }
    EXPECT_EQ(steps, 59);
    EXPECT_NEAR(shot.t, 17.7F, 1e-3F);
    EXPECT_NEAR(shot.shellX, 185.5F, 0.05F);
}

// An empty outcome means that the landing does not count and the shell flies on.
struct LandingCase {
    float shellX;
    float t;
    std::optional<ShotOutcome> outcome;
};

void PrintTo(const LandingCase& c, std::ostream* os) {
    *os << "shellX " << c.shellX << " t " << c.t;
}

class Landing : public testing::TestWithParam<LandingCase> {};

// Only the column and the time matter to the verdict, so the rest of the shot stays at its
// defaults. A gun is hit at a distance of less than one column: 100.99 hits the gun at 100, and
// 101 hits the ground. At t 0.3 a landing near the own gun or on open ground is passed over, but
// 200.5 already hits the enemy gun at 200.
TEST_P(Landing, IsJudgedOwnGunFirstThenEnemyGunThenTheFirstStepRule) {
    const LandingCase& c = GetParam();
    state::Shot shot;
    shot.shellX = c.shellX;
    shot.t = c.t;
    EXPECT_EQ(gunnery::landingOutcome(shot, 100.0F, 200.0F), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(Distances, Landing,
                         testing::Values(LandingCase{100.0F, 0.6F, ShotOutcome::ownGunHit},
                                         LandingCase{100.99F, 0.6F, ShotOutcome::ownGunHit},
                                         LandingCase{99.01F, 0.9F, ShotOutcome::ownGunHit},
                                         LandingCase{101.0F, 0.6F, ShotOutcome::groundHit},
                                         LandingCase{99.0F, 0.6F, ShotOutcome::groundHit},
                                         LandingCase{100.5F, 0.3F, std::nullopt},
                                         LandingCase{150.0F, 0.3F, std::nullopt},
                                         LandingCase{150.0F, 0.6F, ShotOutcome::groundHit},
                                         LandingCase{200.99F, 0.6F, ShotOutcome::enemyGunHit},
                                         LandingCase{199.01F, 0.6F, ShotOutcome::enemyGunHit},
                                         LandingCase{201.0F, 0.6F, ShotOutcome::groundHit},
                                         LandingCase{199.0F, 0.6F, ShotOutcome::groundHit},
                                         LandingCase{200.5F, 0.3F, ShotOutcome::enemyGunHit}));

// Position 100.5 is half a column from both guns, so only the order of the checks decides the
// verdict.
TEST(Landing, TheOwnGunIsJudgedBeforeTheEnemyGun) {
    state::Shot shot;
    shot.shellX = 100.5F;
    shot.t = 0.6F;
    EXPECT_EQ(gunnery::landingOutcome(shot, 100.0F, 101.0F), ShotOutcome::ownGunHit);
}

// From 2^23 on, neighbouring floats are 1 apart, so adding 0.3 rounds back to the same time. Every
// later step would then repeat this one, and a shell still in the air would fly for ever. The step
// reports leftScreen instead.
TEST(ShellStep, EndsOnceAStepNoLongerAdvancesTheTime) {
    const gunnery::Heights heights = levelGround(30.0F);
    state::Shot shot = restingShell(100.0F, 30.0F);
    shot.t = 8388608.0F;  // 2^23: adding 0.3 gives the same number
    shot.vy = 1e7F;

    const gunnery::ShellStep step = gunnery::stepShell(shot, heights, 0.0F);

    EXPECT_EQ(step.result, StepResult::leftScreen);
    EXPECT_TRUE(step.erases) << "the dot of the step before still goes";
    EXPECT_FALSE(step.plots);
}

// Negative infinity is below any ground, so it would pass as a landing if the height were compared
// first, and not-a-number fails every comparison and would look like flying. The check for a
// finite height has to come before both.
TEST(ShellStep, ANumberlessHeightLeavesTheScreenWithoutPlotting) {
    const gunnery::Heights heights = levelGround(30.0F);
    for (const float vy : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()}) {
        state::Shot shot = restingShell(100.0F, 30.0F);
        shot.vy = vy;
        const gunnery::ShellStep step = gunnery::stepShell(shot, heights, 0.0F);
        EXPECT_EQ(step.result, StepResult::leftScreen) << vy;
        EXPECT_FALSE(step.plots) << vy;
    }
}

// Not-a-number is neither below 1 nor above 320, so two plain range comparisons would let it
// through to be used as a column index. It must end the flight like the infinities do.
TEST(ShellStep, ANumberlessColumnLeavesTheScreen) {
    const gunnery::Heights heights = levelGround(30.0F);
    for (const float vx : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()}) {
        state::Shot shot = restingShell(100.0F, 30.0F);
        shot.vx = vx;
        const gunnery::ShellStep step = gunnery::stepShell(shot, heights, 5.0F);
        EXPECT_EQ(step.result, StepResult::leftScreen) << vx;
        EXPECT_FALSE(step.plots) << vx;
    }
}

// At speed 1e7 the shell would come down only near t 2.5e7, but the time stops advancing at
// 8388608, well before that. The flight ends there, through the rule for a step that no longer
// moves the time.
TEST(SimulatedFlight, AShellThatWouldNeverComeDownStillEnds) {
    // No wind and straight up: nothing but the limits of the numbers can end this flight.
    state::BattleState state;
    for (int column = 1; column <= state::kColumns; ++column) {
        state.heights[static_cast<std::size_t>(column)] = 30.0F;
    }
    state.shooter = state::SideId::left;
    state::side(state, state::SideId::left).gunX = 50.0F;
    state::side(state, state::SideId::right).gunX = 250.0F;
    state.wind = 0.0F;
    state::Shot shot;

    EXPECT_EQ(gunnery::simulateFlight(state, 0.0F, 1e7F, shot), ShotOutcome::leftScreen);
    EXPECT_EQ(shot.t, 8388608.0F);
    // With angle 0 and no wind nothing moves the shell sideways, so the sides of the screen played
    // no part in the ending.
    EXPECT_EQ(shot.shellX, 50.0F);
}

}  // namespace
