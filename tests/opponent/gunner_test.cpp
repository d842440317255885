// The computer gunner by skill: the best destroys a gun within two shots, a beginner brackets it
// with misses that shrink, and each battle starts from nothing it learnt before.
#include "opponent/gunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battlefield/terrain.h"
#include "gunnery/wind.h"
#include "machine/random.h"
#include "opponent/aiming.h"

namespace {

using gunnery::ShotOutcome;

// A new battle on generated ground under a steady wind, as the game sets one up.
state::BattleState newBattle(int seed) {
    // Ground and both wind draws come from this one generator in turn, so the seed fixes the whole
    // battle, and changing the order of the calls would change every battle the tests use.
    machine::Random random;
    random.seedRandom(seed);
    state::BattleState state;
    state::resetBattle(state);
    battlefield::generateTerrain(state, random);
    gunnery::drawBaseWind(state, random);
    gunnery::drawWind(state::GameOptions{}, state, random);
    // Even seeds shoot from the left, so any even count of seeds starting at 0 is shared equally
    // between the sides.
    state.shooter = seed % 2 == 0 ? state::SideId::left : state::SideId::right;
    return state;
}

// Holds one miss for each shot fired, the hit included, so in a duel that was won the last value
// belongs to the shot that hit.
struct Duel {
    std::vector<float> misses;  // landing column minus the enemy gun's, shot by shot
    int shotsToKill = 0;        // 0 when the gun still stands after the shots allowed
};

// One gunner fires at the enemy gun until it hits, as the panel would take its entries.
Duel fireUntilHit(int skill, int seed, int shotsAllowed) {
    state::BattleState state = newBattle(seed);
    // The seconds run from 10 to 59 and so stay two digits: seed 7 gives 12:34:17. Up to fifty
    // seeds each get a time of their own.
    opponent::Gunner gunner =
        opponent::makeGunner(skill, state.shooter, "12:34:" + std::to_string(10 + seed % 50));
    const float enemyGunX = state::side(state, state::otherSide(state.shooter)).gunX;
    Duel duel;
    for (int shot = 1; shot <= shotsAllowed; ++shot) {
        const opponent::Entry entry = opponent::chooseEntry(gunner, state);
        EXPECT_GT(entry.angleTenths, 0);
        EXPECT_GT(entry.speedTenths, 0);
        // Stands in for the panel, which leaves a side's last angle and speed in the state. Left
        // at 0,0 they would look like a new battle, and the gunner would start over with each
        // shot.
        state::side(state, state.shooter).lastAngle = static_cast<float>(entry.angleTenths) / 10.0F;
        state::side(state, state.shooter).lastSpeed = static_cast<float>(entry.speedTenths) / 10.0F;
        // The flight is written into the state's own shot, where the checks below and the next
        // choice of entry find it.
        const ShotOutcome outcome = opponent::simulateEntry(state, entry, state.shot);
        EXPECT_NE(outcome, ShotOutcome::ownGunHit);
        EXPECT_EQ(opponent::lastShot(gunner).landingX, state.shot.shellX)
            << "it saw where its shell came down";
        // Recorded before the test for a hit, so even a duel won with the first shot has one miss
        // to read.
        duel.misses.push_back(state.shot.shellX - enemyGunX);
        if (outcome == ShotOutcome::enemyGunHit) {
            duel.shotsToKill = shot;
            break;
        }
    }
    return duel;
}

// The limits below are worked out from this with whole numbers: 95 percent of 40 is 38, nine
// tenths is 36 and one tenth is 4.
constexpr int kBattlefields = 40;

TEST(Gunner, TheBestDestroysTheEnemyGunWithinTwoShots) {
    int withinTwo = 0;
    for (int seed = 0; seed < kBattlefields; ++seed) {
        const Duel duel = fireUntilHit(5, seed, 2);
        withinTwo += duel.shotsToKill != 0 ? 1 : 0;
    }
    EXPECT_GE(withinTwo, kBattlefields * 95 / 100);
}

TEST(Gunner, ABeginnerBracketsTheGunWithShrinkingMisses) {
    int withinTwo = 0;
    int killed = 0;
    int shotsToKill = 0;
    int opposite = 0;
    int pairs = 0;
    float firstMisses = 0.0F;
    float thirdMisses = 0.0F;
    int thirds = 0;
    for (int seed = 0; seed < kBattlefields; ++seed) {
        const Duel duel = fireUntilHit(1, seed, 30);
        // A shotsToKill of 0 means the gun still stands, so it must be ruled out before comparing
        // with 2.
        withinTwo += duel.shotsToKill != 0 && duel.shotsToKill <= 2 ? 1 : 0;
        if (duel.shotsToKill != 0) {
            ++killed;
            shotsToKill += duel.shotsToKill;
        }
        firstMisses += std::abs(duel.misses.front());
        // Duels won in one or two shots have no third miss, so the third misses are averaged over
        // their own count.
        if (duel.misses.size() >= 3) {
            thirdMisses += std::abs(duel.misses[2]);
            ++thirds;
        }
        for (std::size_t i = 1; i < duel.misses.size(); ++i) {
            pairs += 1;
            // The product is negative only when two successive shells fell on opposite sides of
            // the gun: misses of 12 and -5 give -60.
            opposite += duel.misses[i] * duel.misses[i - 1] < 0.0F ? 1 : 0;
        }
    }
    EXPECT_LE(withinTwo, kBattlefields / 10);
    EXPECT_GE(killed, kBattlefields * 9 / 10) << "it gets there in the end";
    EXPECT_GE(static_cast<float>(shotsToKill) / static_cast<float>(killed), 4.0F);
    // Four fifths in whole numbers, without a division: 100 pairs need at least 80 that change
    // sides.
    EXPECT_GE(opposite * 10, pairs * 8) << "most corrections overshoot to the other side";
    // Stops here if no duel reached a third shot, since the next line divides by this count.
    ASSERT_GT(thirds, 0);
    EXPECT_LT(thirdMisses / static_cast<float>(thirds), 0.6F * firstMisses / kBattlefields);
}

TEST(Gunner, SkillsInBetweenTakeMoreShotsTheLowerTheSkill) {
    float previousMean = 0.0F;
    constexpr int kFields = kBattlefields / 2;
    constexpr int kShotsAllowed = 20;
    // Goes down from the best skill, and each mean must be strictly above the one before. Every
    // skill meets the same seeds, so the same battlefields.
    for (int skill = 5; skill >= 1; --skill) {
        int shots = 0;
        for (int seed = 0; seed < kFields; ++seed) {
            const Duel duel = fireUntilHit(skill, seed, kShotsAllowed);
            // A gun left standing counts as the full 20 shots, so a failed duel raises the mean
            // instead of dropping out of it.
            shots += duel.shotsToKill == 0 ? kShotsAllowed : duel.shotsToKill;
        }
        const float mean = static_cast<float>(shots) / kFields;
        EXPECT_GT(mean, previousMean) << "skill " << skill;
        previousMean = mean;
    }
}

// What it learnt of one battle's ground is forgotten in the next: the side's panel shows 0,0.
TEST(Gunner, StartsEveryBattleWithAFirstShot) {
    state::BattleState state = newBattle(3);
    opponent::Gunner gunner = opponent::makeGunner(1, state.shooter, "08:00:00");
    const float enemyGunX = state::side(state, state::otherSide(state.shooter)).gunX;
    // Fires all eight shots without stopping at a hit, so the count checked below is exact.
    for (int shot = 0; shot < 8; ++shot) {
        const opponent::Entry entry = opponent::chooseEntry(gunner, state);
        state::side(state, state.shooter).lastAngle = static_cast<float>(entry.angleTenths) / 10.0F;
        state::side(state, state.shooter).lastSpeed = static_cast<float>(entry.speedTenths) / 10.0F;
        opponent::simulateEntry(state, entry, state.shot);
    }
    EXPECT_EQ(gunner.shotsFired, 8);
    EXPECT_LT(std::abs(opponent::lastShot(gunner).aimX - enemyGunX), 20.0F) << "it had closed in";

    // Only the panel values are cleared. Ground, wind and guns stay as they were, so the zeros
    // alone must make the gunner begin again.
    state::side(state, state::SideId::left).lastAngle = 0.0F;
    state::side(state, state::SideId::left).lastSpeed = 0.0F;
    state::side(state, state::SideId::right).lastAngle = 0.0F;
    state::side(state, state::SideId::right).lastSpeed = 0.0F;
    opponent::chooseEntry(gunner, state);
    EXPECT_EQ(gunner.shotsFired, 1);
    EXPECT_GE(std::abs(opponent::lastShot(gunner).aimX - enemyGunX), 40.0F)
        << "a beginner's first shot again";
}

// The same run's time of day and side give the same entries; the other side errs otherwise.
TEST(Gunner, ItsErrorsFollowTheTimeOfDayAndTheSide) {
    const state::BattleState state = newBattle(8);
    // A new gunner for each call and the same unchanged battle, so only the side and the time can
    // make the aims differ.
    const auto firstAim = [&](state::SideId side, const char* time) {
        opponent::Gunner gunner = opponent::makeGunner(2, side, time);
        opponent::chooseEntry(gunner, state);
        return opponent::lastShot(gunner).aimX;
    };
    EXPECT_EQ(firstAim(state::SideId::left, "10:20:30"), firstAim(state::SideId::left, "10:20:30"));
    EXPECT_NE(firstAim(state::SideId::left, "10:20:30"), firstAim(state::SideId::right, "10:20:30"));
    EXPECT_NE(firstAim(state::SideId::left, "10:20:30"), firstAim(state::SideId::left, "10:20:31"));
}

}  // namespace
