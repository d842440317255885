// The drawn flight: worked paths, what stays on the screen, pacing, absurd entries, and its
// agreement with the flight worked out without drawing.
#include "gunnery/flight.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string_view>

#include "gunnery/fire_control.h"
#include "gunnery/shell_step.h"
#include "hosts/headless/headless_host.h"
#include "machine/float_bits.h"
#include "machine/machine.h"
#include "support/level_ground.h"

namespace {

using machine::bitsOf;

using gunnery::ShotOutcome;

// Scans the whole screen, so it also finds a dot left far from the path. The tests never draw a
// landscape, which means that any pixel of colour 3 comes from the shell.
int pixelsOfColour(const machine::Screen& screen, int colour) {
    int count = 0;
    for (int y = 0; y < machine::kScreenHeight; ++y) {
        for (int x = 0; x < machine::kGraphicsWidth; ++x) {
            count += screen.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// Counts the frames of an animation and checks that each shows exactly one shell dot; can end
// the program after a number of frames, as a closed window does.
class FrameHost : public machine::Host {
public:
    // Without an argument the limit is the largest int, so the window in effect never closes.
    explicit FrameHost(int framesBeforeClosing = std::numeric_limits<int>::max())
        : framesBeforeClosing_(framesBeforeClosing) {}

    std::optional<machine::Key> waitKey(const machine::Screen& /*screen*/) override { return std::nullopt; }
    // The frame is counted before the comparison, so with a limit of 3 the third call is the first
    // to return false. The dots are checked on that last frame as well.
    bool animationFrame(const machine::Screen& screen) override {
        ++frames;
        // Two dots would mean that the previous one was not erased, and none would mean that a
        // frame was spent on a shell that is not visible. Both are counted here and checked after
        // the flight.
        if (pixelsOfColour(screen, 3) != 1) {
            ++framesWithoutOneDot;
        }
        return frames < framesBeforeClosing_;
    }
    bool pause(const machine::Screen& /*screen*/, int /*milliseconds*/) override { return true; }

    int frames = 0;
    int framesWithoutOneDot = 0;

private:
    int framesBeforeClosing_;
};

// Pairs a machine in graphics mode with the host that drives it. The host is held by reference, so
// a test has to declare its host first and keep it alive for as long as this object.
struct FlightMachine {
    explicit FlightMachine(machine::Host& hostOfMachine) : host(hostOfMachine) {
        machine.screen.setGraphicsMode();
    }
    machine::Host& host;
    machine::Machine machine;
};

// Launch angles are measured from straight up, positive to the right, which is why the side 2 case
// uses -45. `shellX` is the expected column of the landing.
struct WorkedCase {
    state::SideId shooter;
    float ownGunX;
    float enemyGunX;
    float launchAngle;
    float wind;
    float shellX;
};

void PrintTo(const WorkedCase& c, std::ostream* os) {
    *os << "side " << state::sideNumber(c.shooter) << " angle " << c.launchAngle << " wind " << c.wind;
}

class WorkedFlight : public testing::TestWithParam<WorkedCase> {};

// On ground of height 30 a shot at 45 degrees and speed 10 climbs at about 7.07 and loses 0.4 * t
// * t. After 58 steps (t 17.4) it is still about 1.9 above the ground, and after 59 (t 17.7) it is
// below it, hence the landing at 17.7.
TEST_P(WorkedFlight, LandsWhereTheNumbersSay) {
    const WorkedCase& c = GetParam();
    hosts::headless::HeadlessHost host("");
    FlightMachine m(host);
    state::BattleState state = test_support::levelGround(c.shooter, c.ownGunX, c.enemyGunX, c.wind);

    EXPECT_EQ(machine::runToEnd(m.machine, m.host, gunnery::flyShell(m.machine, state, c.launchAngle, 10.0F)),
              ShotOutcome::groundHit);
    EXPECT_NEAR(state.shot.t, 17.7F, 1e-3F) << "the 59th step";
    // Turning the wind from 5 to -5 moves the landing from 185.5 to 174.9. The side 2 case mirrors
    // the first one: both shells travel 135.5 columns.
    EXPECT_NEAR(state.shot.shellX, c.shellX, 0.05F);
    EXPECT_LT(state.shot.shellY - 30.0F, 1.0F);
    EXPECT_EQ(pixelsOfColour(m.machine.screen, 3), 0) << "the landed dot is erased";
}

INSTANTIATE_TEST_SUITE_P(LevelGround, WorkedFlight,
                         testing::Values(WorkedCase{state::SideId::left, 50.0F, 299.0F, 45.0F, 5.0F, 185.5F},
                                         WorkedCase{state::SideId::left, 50.0F, 299.0F, 45.0F, -5.0F, 174.9F},
                                         WorkedCase{state::SideId::right, 250.0F, 20.0F, -45.0F, -5.0F,
                                                    114.5F}));

// Uses the values a misfire produces: angle 0, speed 0 and wind 1. The shell only falls, so it
// counts as landed at once, but a landing beside its own gun at t 0.3 is passed over. The second
// step, at t 0.6, ends the flight with the own gun hit.
TEST(Flight, TheMisfireShotDestroysItsOwnGunAtTheSecondStep) {
    for (const state::SideId shooter : {state::SideId::left, state::SideId::right}) {
        hosts::headless::HeadlessHost host("");
        FlightMachine m(host);
        const float gunX = shooter == state::SideId::left ? 60.0F : 240.0F;
        state::BattleState state =
            test_support::levelGround(shooter, gunX, shooter == state::SideId::left ? 240.0F : 60.0F, 1.0F);
        // Side 2 gets its launch angle by negation, which turns 0 into -0.0. Both zeros must give
        // the same result.
        const float launchAngle = shooter == state::SideId::left ? 0.0F : -0.0F;

        EXPECT_EQ(
            machine::runToEnd(m.machine, m.host, gunnery::flyShell(m.machine, state, launchAngle, 0.0F)),
            ShotOutcome::ownGunHit);
        EXPECT_NEAR(state.shot.t, 0.6F, 1e-6F);
        EXPECT_NEAR(state.shot.shellX, gunX + 0.0128F, 5e-5F);
        // The fall is 0.4 * t * t, and 0.4 * 0.36 is 0.144.
        EXPECT_NEAR(state.shot.shellY, 30.0F - 0.144F, 1e-5F);
    }
}

TEST(Flight, ALandingAtTheFirstStepFliesOnToTheSecond) {
    hosts::headless::HeadlessHost host("");
    FlightMachine m(host);
    state::BattleState state = test_support::levelGround(state::SideId::left, 50.0F, 299.0F, 5.0F);

    // Fired downward to the right: below the ground at once, well away from the gun.
    EXPECT_EQ(machine::runToEnd(m.machine, m.host, gunnery::flyShell(m.machine, state, 135.0F, 20.0F)),
              ShotOutcome::groundHit);
    EXPECT_NEAR(state.shot.t, 0.6F, 1e-6F);
    EXPECT_GT(state.shot.shellX, 55.0F);
    EXPECT_EQ(pixelsOfColour(m.machine.screen, 3), 0);
}

// The wind and the verdict expected for a shell fired straight up at speed 5.
struct StraightUpCase {
    float wind;
    ShotOutcome outcome;
};

void PrintTo(const StraightUpCase& c, std::ostream* os) {
    *os << "wind " << c.wind;
}

class StraightUp : public testing::TestWithParam<StraightUpCase> {};

// The climb and the fall take about 12 units of time, so this landing is far from the first-step
// rule and the distance to the gun alone decides. A wind of 1 either way leaves the shell within
// one column of its gun, while a wind of 5 carries it clear.
TEST_P(StraightUp, ComesDownBesideItsOwnGun) {
    const StraightUpCase& c = GetParam();
    hosts::headless::HeadlessHost host("");
    FlightMachine m(host);
    state::BattleState state = test_support::levelGround(state::SideId::left, 100.0F, 250.0F, c.wind);

    EXPECT_EQ(machine::runToEnd(m.machine, m.host, gunnery::flyShell(m.machine, state, 0.0F, 5.0F)),
              c.outcome);
    EXPECT_GT(state.shot.t, 10.0F);
}

INSTANTIATE_TEST_SUITE_P(Winds, StraightUp,
                         testing::Values(StraightUpCase{1.0F, ShotOutcome::ownGunHit},
                                         StraightUpCase{-1.0F, ShotOutcome::ownGunHit},
                                         StraightUpCase{5.0F, ShotOutcome::groundHit},
                                         StraightUpCase{-5.0F, ShotOutcome::groundHit}));

// One step at speed 100 to the left moves the shell about 30 columns, from 20 to well below column
// 1. The screen is filled with colour 1 beforehand, so drawing a dot or erasing one that was never
// there would both lower the count of 64000.
TEST(Flight, AShellLeavingAtItsFirstStepDrawsNothing) {
    hosts::headless::HeadlessHost host("");
    FlightMachine m(host);
    m.machine.screen.movePen(0, 0);
    m.machine.screen.filledBoxTo(319, 199, 1);
    state::BattleState state = test_support::levelGround(state::SideId::left, 20.0F, 250.0F, 5.0F);

    EXPECT_EQ(machine::runToEnd(m.machine, m.host, gunnery::flyShell(m.machine, state, -90.0F, 100.0F)),
              ShotOutcome::leftScreen);
    // Exact equality is right here, because a single step adds 0.3 to 0 and leaves no rounding to
    // allow for.
    EXPECT_EQ(state.shot.t, 0.3F);
    EXPECT_LT(state.shot.shellX, 1.0F);
    EXPECT_EQ(pixelsOfColour(m.machine.screen, 1), 320 * 200);
}

// The shell leaves sideways with its last dot still on the screen, so the step that ends the
// flight must erase without drawing a new one. The gun stands at 250 to bring the right edge near.
TEST(Flight, NoDotRemainsAfterAShellLeavesTheScreen) {
    FrameHost host;
    FlightMachine m(host);
    state::BattleState state = test_support::levelGround(state::SideId::left, 250.0F, 20.0F, 5.0F);

    EXPECT_EQ(machine::runToEnd(m.machine, m.host, gunnery::flyShell(m.machine, state, 45.0F, 10.0F)),
              ShotOutcome::leftScreen);
    EXPECT_GT(state.shot.shellX, 320.0F);
    EXPECT_GT(host.frames, 10) << "the shell was seen on its way";
    EXPECT_EQ(host.framesWithoutOneDot, 0);
    EXPECT_EQ(pixelsOfColour(m.machine.screen, 3), 0);
}

// The frame count has to match the steps on which the shell was visible, so steps above the top
// must cost no frame. FrameHost would also count a frame without a dot if one of them did.
TEST(Flight, AShellAboveTheTopIsNeitherDrawnNorPacedAndFliesOn) {
    FrameHost host;
    FlightMachine m(host);
    state::BattleState state = test_support::levelGround(state::SideId::left, 50.0F, 299.0F, -1.0F);
    const float launchAngle = 5.0F;
    const float launchSpeed = 20.0F;  // rises to about 278 pixels, 78 above the top

    const ShotOutcome outcome =
        machine::runToEnd(m.machine, m.host, gunnery::flyShell(m.machine, state, launchAngle, launchSpeed));

    // Flies the same shot again on a Shot of its own, using only launchShell and stepShell, to
    // count the steps independently of the drawing.
    state::Shot shot;
    gunnery::launchShell(shot, state.heights, 50.0F, launchAngle, launchSpeed);
    int steps = 0;
    int stepsAboveTheTop = 0;
    gunnery::StepResult result = gunnery::StepResult::flying;
    while (result == gunnery::StepResult::flying) {
        result = gunnery::stepShell(shot, state.heights, state.wind).result;
        ++steps;
        // 200.5 rather than 200, because a shell less than half a pixel over the limit can still
        // round to the top row.
        stepsAboveTheTop += shot.shellY > 200.5F ? 1 : 0;
    }
    EXPECT_EQ(outcome, ShotOutcome::groundHit);
    EXPECT_GT(stepsAboveTheTop, 20);
    // The landing step is part of `steps`, so it is drawn and gets its frame before the dot is
    // erased.
    EXPECT_EQ(host.frames, steps - stepsAboveTheTop);
    EXPECT_EQ(host.framesWithoutOneDot, 0);
    EXPECT_EQ(pixelsOfColour(m.machine.screen, 3), 0);
}

// The third frame ends the program, but the flight must still reach its verdict, since the state
// is expected to match the simulated one exactly. The count stays at 3 because no frame is
// requested once the program has stopped. The expected flight is worked out first, before flyShell
// changes state.shot.
TEST(Flight, AClosedWindowFinishesTheFlightOnTheSamePathUnpaced) {
    FrameHost host(3);
    FlightMachine m(host);
    state::BattleState state = test_support::levelGround(state::SideId::left, 50.0F, 299.0F, 5.0F);
    state::Shot expected;
    const ShotOutcome expectedOutcome = gunnery::simulateFlight(state, 45.0F, 10.0F, expected);

    EXPECT_EQ(machine::runToEnd(m.machine, m.host, gunnery::flyShell(m.machine, state, 45.0F, 10.0F)),
              expectedOutcome);
    EXPECT_FALSE(m.machine.running());
    EXPECT_EQ(host.frames, 3);
    EXPECT_EQ(state.shot.t, expected.t);
    EXPECT_EQ(state.shot.shellX, expected.shellX);
    EXPECT_EQ(pixelsOfColour(m.machine.screen, 3), 0);
}

class AbsurdEntry : public testing::TestWithParam<std::string_view> {};

// Takes the entry through enterShot first, so the values flown are those that typing really
// produces. The first step must already end the flight, before any position is turned into a
// pixel.
TEST_P(AbsurdEntry, EndsTheFlightAtOnceWithoutDrawing) {
    hosts::headless::HeadlessHost host(GetParam());
    FlightMachine m(host);
    m.machine.screen.movePen(0, 0);
    m.machine.screen.filledBoxTo(319, 199, 1);
    state::BattleState state = test_support::levelGround(state::SideId::left, 50.0F, 250.0F, 5.0F);
    const gunnery::ShotEntry entry =
        machine::runToEnd(m.machine, m.host, gunnery::enterShot(m.machine, state));
    m.machine.screen.movePen(0, 0);
    // Typing has written on the screen, so it is filled again; otherwise the count of 64000 would
    // fail because of the entry's text.
    m.machine.screen.filledBoxTo(319, 199, 1);

    EXPECT_EQ(machine::runToEnd(m.machine, m.host,
                                gunnery::flyShell(m.machine, state, entry.launchAngle, entry.launchSpeed)),
              ShotOutcome::leftScreen);
    EXPECT_EQ(state.shot.t, 0.3F);
    EXPECT_EQ(pixelsOfColour(m.machine.screen, 1), 320 * 200);
}

// The largest float is about 3.4e38, so 1E39 and the 40-digit number are both too large for one.
// The cases put such a number in the speed with either sign, in a shot straight up, and in the
// angle.
INSTANTIATE_TEST_SUITE_P(Entries, AbsurdEntry,
                         testing::Values("45,1E39", "45,1234567890123456789012345678901234567890", "45,-1E39",
                                         "90,1E39", "1E39,100", "-1E39,100"));

// With a speed of 1e37 the height passes the largest float, about 3.4e38, near t 34. The column is
// still between 1 and 320 then, so the check on the sides cannot end this flight; the infinite
// height has to.
TEST(Flight, AHeightBeyondAllNumbersEndsTheFlight) {
    hosts::headless::HeadlessHost host("");
    FlightMachine m(host);
    state::BattleState state = test_support::levelGround(state::SideId::left, 50.0F, 250.0F, 5.0F);

    // Straight up at an enormous but finite speed: the height overflows long before the
    // wind carries the shell off the side of the screen.
    EXPECT_EQ(machine::runToEnd(m.machine, m.host, gunnery::flyShell(m.machine, state, 0.0F, 1e37F)),
              ShotOutcome::leftScreen);
    EXPECT_GE(state.shot.shellX, 1.0F);
    EXPECT_LE(state.shot.shellX, 320.0F);
    EXPECT_TRUE(std::isinf(state.shot.shellY));
    EXPECT_EQ(pixelsOfColour(m.machine.screen, 3), 0);
}

// Flies 3000 random shots twice, with and without drawing, and compares every value of the shot.
// The fixed seed makes a failing entry number repeatable with the same standard library; another
// library may turn the same generator output into different floats.
TEST(Flight, AgreesToTheLastBitWithTheFlightWorkedOutWithoutDrawing) {
    std::mt19937 generator(20240611U);
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    // The last value is below the smallest normal float, so it covers speeds that are tiny but not
    // zero.
    const std::array<float, 6> absurdSpeeds{1e30F,
                                            -1e30F,
                                            std::numeric_limits<float>::infinity(),
                                            -std::numeric_limits<float>::infinity(),
                                            std::numeric_limits<float>::quiet_NaN(),
                                            3.0e-39F};
    hosts::headless::HeadlessHost host("");
    FlightMachine m(host);
    int landings = 0;
    // Carrying the old shot over means that launches also start from infinite or not-a-number
    // leftovers, which must not affect the next flight.
    state::Shot carried;  // each flight starts where the one before ended
    for (int entry = 0; entry < 3000; ++entry) {
        state::BattleState state;
        state::resetBattle(state);
        const float hill = unit(generator) * 120.0F + 10.0F;
        for (int column = 1; column <= state::kColumns; ++column) {
            const float x = static_cast<float>(column) / 320.0F;
            state.heights[static_cast<std::size_t>(column)] =
                hill * std::sin(x * 3.14159F) + unit(generator) * 3.0F + 5.0F;
        }
        state.shooter = entry % 2 == 0 ? state::SideId::left : state::SideId::right;
        state::side(state, state::SideId::left).gunX = std::floor(20.0F + unit(generator) * 91.0F);
        state::side(state, state::SideId::right).gunX = std::floor(198.0F + unit(generator) * 101.0F);
        // Gives whole winds from -70 to 68, and the lines below replace 0 with 1.
        state.wind = std::floor(unit(generator) * 139.0F) - 70.0F;
        if (state.wind == 0.0F) {
            state.wind = 1.0F;
        }
        const float launchAngle = unit(generator) * 360.0F - 180.0F;
        // Every fiftieth entry takes an absurd speed, 60 in all, so each of the six comes up ten
        // times. Those entries are even, so side 1 fires them. The others use speeds from -2 to
        // about 28.
        const float launchSpeed = entry % 50 == 0 ? absurdSpeeds[static_cast<std::size_t>(entry / 50 % 6)]
                                                  : unit(generator) * 30.0F - 2.0F;

        state.shot = carried;
        state::Shot worked = carried;
        const ShotOutcome expected = gunnery::simulateFlight(state, launchAngle, launchSpeed, worked);
        const ShotOutcome drawn = machine::runToEnd(
            m.machine, m.host, gunnery::flyShell(m.machine, state, launchAngle, launchSpeed));

        ASSERT_EQ(drawn, expected) << "entry " << entry;
        const state::Shot& shot = state.shot;
        // The bits are compared because not-a-number never equals itself, which would fail a
        // correct match, and because 0 equals -0, which would hide a difference.
        ASSERT_EQ(bitsOf(shot.x0), bitsOf(worked.x0));
        ASSERT_EQ(bitsOf(shot.y0), bitsOf(worked.y0));
        ASSERT_EQ(bitsOf(shot.vx), bitsOf(worked.vx)) << "entry " << entry;
        ASSERT_EQ(bitsOf(shot.vy), bitsOf(worked.vy)) << "entry " << entry;
        ASSERT_EQ(bitsOf(shot.t), bitsOf(worked.t)) << "entry " << entry;
        ASSERT_EQ(bitsOf(shot.shellX), bitsOf(worked.shellX)) << "entry " << entry;
        ASSERT_EQ(bitsOf(shot.shellY), bitsOf(worked.shellY)) << "entry " << entry;
        carried = shot;
        // Counts hits on either gun as well as on the ground.
        landings += expected == ShotOutcome::leftScreen ? 0 : 1;
    }
    EXPECT_GT(landings, 1000) << "the random entries cover landings as well as shells that leave";
}

}  // namespace
