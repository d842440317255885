// Flights worked out for the computer's entries agree with the drawn flight, and the search finds
// an entry that lands where it is asked to, never beside its own gun.
#include "opponent/aiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "battlefield/terrain.h"
#include "gunnery/fire_control.h"
#include "gunnery/flight.h"
#include "hosts/headless/headless_host.h"
#include "machine/float_bits.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/random.h"
#include "support/level_ground.h"

namespace {

using machine::bitsOf;

using gunnery::ShotOutcome;
using opponent::Entry;

// Compares bit patterns rather than values, so a difference in the last place fails, and so does
// 0.0 against -0.0, which an ordinary float comparison would let pass. The checks don't stop at
// the first mismatch: one call reports each of the seven numbers that differs, and the caller
// decides whether to go on.
void expectSameShot(const state::Shot& drawn, const state::Shot& worked, const std::string& what) {
    EXPECT_EQ(bitsOf(drawn.x0), bitsOf(worked.x0)) << what;
    EXPECT_EQ(bitsOf(drawn.y0), bitsOf(worked.y0)) << what;
    EXPECT_EQ(bitsOf(drawn.vx), bitsOf(worked.vx)) << what;
    EXPECT_EQ(bitsOf(drawn.vy), bitsOf(worked.vy)) << what;
    EXPECT_EQ(bitsOf(drawn.t), bitsOf(worked.t)) << what;
    EXPECT_EQ(bitsOf(drawn.shellX), bitsOf(worked.shellX)) << what;
    EXPECT_EQ(bitsOf(drawn.shellY), bitsOf(worked.shellY)) << what;
}

// 10,000 entries, typed at the panel and flown on the screen over new ground every hundred
// shots, against the same entries worked out: the same outcome and the same numbers. Most are
// random; some go straight up, to come down on the own gun, and some are aimed at the enemy.
TEST(Aiming, WorkedFlightsAgreeToTheLastBitWithTheDrawnFlight) {
    constexpr int kEntries = 10000;
    std::mt19937 generator(1812);
    std::uniform_int_distribution<int> angles(-300, 1800);  // away from the enemy and downward too
    std::uniform_int_distribution<int> speeds(1, 4000);
    std::uniform_int_distribution<int> winds(-70, 69);
    machine::Random terrainRandom;
    terrainRandom.seedRandom(77);
    // Each turn is kept whole, ground included, because the second loop must fly an entry over the
    // same ground, wind and side it was chosen for.
    std::vector<state::BattleState> turns(kEntries);
    std::vector<Entry> entries;
    std::string script;
    for (int i = 0; i < kEntries; ++i) {
        state::BattleState& turn = turns[static_cast<std::size_t>(i)];
        // New ground at 0, 100, 200 and so on; the turns between copy the one before, so the
        // ground carries over while side and wind are set afresh below.
        if (i % 100 == 0) {
            state::resetBattle(turn);
            battlefield::generateTerrain(turn, terrainRandom);
        } else {
            turn = turns[static_cast<std::size_t>(i - 1)];
        }
        // Even turns are the left side's. The straight-up entries (every 20th turn) therefore all
        // fall to the left side, and the aimed ones (25, 75, 125 and so on) to the right.
        turn.shooter = i % 2 == 0 ? state::SideId::left : state::SideId::right;
        // Straight-up turns take a wind of 1 or -1 by turns: i = 0 gives 1, i = 20 gives -1, i =
        // 40 gives 1 again. The rest draw from -70 to 69, with a drawn 0 turned into 1, so no turn
        // is without wind.
        const int wind = i % 20 == 0 ? 1 - 2 * (i / 20 % 2) : winds(generator);
        turn.wind = static_cast<float>(wind == 0 ? 1 : wind);
        // Braces fix the order of evaluation: the angle is drawn first, then the speed. Both are
        // drawn even when the entry is replaced below, so a replacement doesn't shift the later
        // draws.
        Entry entry{angles(generator), speeds(generator)};
        entry.angleTenths = entry.angleTenths == 0 ? 1 : entry.angleTenths;
        if (i % 20 == 0) {
            // 900 tenths is 90 degrees, and the remainder keeps the speed between 0.1 and 6.0: a
            // drawn 4000 leaves 40 and becomes 41 tenths, or 4.1.
            entry = Entry{900, 1 + entry.speedTenths % 60};
        } else if (i % 50 == 25) {
            // The search reads the turn, so its side and wind must already be set here.
            entry =
                opponent::nearestEntry(turn, state::side(turn, state::otherSide(turn.shooter)).gunX).entry;
        }
        entries.push_back(entry);
        script += std::string(opponent::entryText(entry).view()) + "\n";
    }
    // The host is given all its typed lines at once, so the loop above has to finish first. Line i
    // of the script belongs to turn i.
    hosts::headless::HeadlessHost host(script);
    machine::Machine machine;
    machine.screen.setGraphicsMode();
    state::BattleState state;
    int outcomes[4] = {};
    for (int i = 0; i < kEntries; ++i) {
        // Copying the turn would overwrite the shot as well. Putting the last flight's numbers
        // back makes both flights start from the same leftovers, as one shot follows another in a
        // battle.
        const state::Shot lastFlight = state.shot;
        state = turns[static_cast<std::size_t>(i)];
        state.shot = lastFlight;
        const Entry& entry = entries[static_cast<std::size_t>(i)];
        const std::string what =
            "entry " + std::to_string(i) + ": " + std::string(opponent::entryText(entry).view());

        // Copied and worked out before the drawn flight, which changes the shot in the state.
        state::Shot worked = state.shot;
        const ShotOutcome expected = opponent::simulateEntry(state, entry, worked);
        // Takes the next line of the script. The drawn flight uses the launch values the panel
        // made of the text, so the typed route is compared along with the flight itself.
        const gunnery::ShotEntry typed = machine::runToEnd(machine, host, gunnery::enterShot(machine, state));
        const ShotOutcome drawn = machine::runToEnd(
            machine, host, gunnery::flyShell(machine, state, typed.launchAngle, typed.launchSpeed));

        ASSERT_EQ(drawn, expected) << what;
        expectSameShot(state.shot, worked, what);
        // A mismatch in the numbers doesn't end the test by itself; without this return, thousands
        // of later entries could add their own reports.
        if (testing::Test::HasFailure()) {
            return;
        }
        ++outcomes[static_cast<int>(drawn)];
    }
    // Every kind of ending was reached, so each was compared.
    for (const int count : outcomes) {
        EXPECT_GT(count, 20) << outcomes[0] << " " << outcomes[1] << " " << outcomes[2] << " " << outcomes[3];
    }
}

// One search on level ground. An aimX equal to enemyGunX asks for a hit on the gun, any other
// value for a landing on open ground.
struct AimCase {
    state::SideId shooter;
    float ownGunX;
    float enemyGunX;
    float wind;
    float aimX;
};

class Search : public testing::TestWithParam<AimCase> {};

TEST_P(Search, LandsOnTheAskedColumn) {
    const AimCase& c = GetParam();
    const state::BattleState state = test_support::levelGround(c.shooter, c.ownGunX, c.enemyGunX, c.wind);
    const opponent::AimResult aim = opponent::nearestEntry(state, c.aimX);

    // Flies the chosen entry again on a copy of the shot, to check that the outcome and landing
    // the search reports are those of the entry it returns.
    state::Shot shot = state.shot;
    const ShotOutcome outcome = opponent::simulateEntry(state, aim.entry, shot);
    EXPECT_EQ(outcome, aim.outcome);
    EXPECT_EQ(bitsOf(shot.shellX), bitsOf(aim.landingX));
    EXPECT_NEAR(aim.landingX, c.aimX, 0.3F);
    // Exact comparison works because both columns are written with the same literal in the table,
    // such as 280.0F twice. The last two cases aim between the guns, at 163.4 and 211.7.
    if (c.aimX == c.enemyGunX) {
        EXPECT_EQ(outcome, ShotOutcome::enemyGunHit);
    } else {
        EXPECT_EQ(outcome, ShotOutcome::groundHit);
    }
    EXPECT_GT(aim.entry.angleTenths, 0);
    EXPECT_GT(aim.entry.speedTenths, 0);
}

INSTANTIATE_TEST_SUITE_P(LevelGround, Search,
                         testing::Values(AimCase{state::SideId::left, 50.0F, 280.0F, 5.0F, 280.0F},
                                         AimCase{state::SideId::left, 50.0F, 280.0F, -70.0F, 280.0F},
                                         AimCase{state::SideId::left, 100.0F, 200.0F, 69.0F, 200.0F},
                                         AimCase{state::SideId::right, 280.0F, 30.0F, 40.0F, 30.0F},
                                         AimCase{state::SideId::right, 200.0F, 100.0F, -1.0F, 100.0F},
                                         AimCase{state::SideId::left, 50.0F, 280.0F, 20.0F, 163.4F},
                                         AimCase{state::SideId::right, 250.0F, 60.0F, -30.0F, 211.7F}));

// Asked to land on its own gun, the search comes down clear of it instead.
TEST(Aiming, NeverChoosesALandingBesideItsOwnGun) {
    for (const state::SideId shooter : {state::SideId::left, state::SideId::right}) {
        const float ownGunX = shooter == state::SideId::left ? 60.0F : 260.0F;
        for (const float wind : {-60.0F, -3.0F, 1.0F, 45.0F}) {
            const state::BattleState state = test_support::levelGround(
                shooter, ownGunX, shooter == state::SideId::left ? 260.0F : 60.0F, wind);
            const opponent::AimResult aim = opponent::nearestEntry(state, ownGunX);
            EXPECT_EQ(aim.outcome, ShotOutcome::groundHit) << state::sideNumber(shooter) << " " << wind;
            // Together the two bounds leave a strip less than one column wide on either side: with
            // the gun at 60, the shell must land from 70 to just under 71, or from just over 49 to
            // 50.
            EXPECT_GE(std::abs(aim.landingX - ownGunX), 10.0F) << state::sideNumber(shooter) << " " << wind;
            EXPECT_LT(std::abs(aim.landingX - ownGunX), 11.0F)
                << "as near as it may " << state::sideNumber(shooter) << " " << wind;
        }
    }
}

}  // namespace
