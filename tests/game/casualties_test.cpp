// Desertion, near misses, the tally and who opens the next battle.
#include "game/casualties.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "game_rig.h"
#include "machine/rounding.h"
#include "machine/speaker.h"

namespace {

using game_test::makeRig;
using game_test::padded;
using game_test::rowText;
using state::side;

using state::SideId;

// The guns stand 180 apart, so a landing within near-miss reach of one is far outside the reach of
// the other.
constexpr float kLeftGun = 60.0F;
constexpr float kRightGun = 240.0F;

// A fresh battle with the given side as the shooter of the current turn. The gun positions and the
// shooter are set after the reset, so that it cannot overwrite them. The tests below count on the
// 101 men and no casualties that each company then has.
state::BattleState battle(state::SideId shooter) {
    state::BattleState state;
    state::resetBattle(state);
    side(state, state::SideId::left).gunX = kLeftGun;
    side(state, state::SideId::right).gunX = kRightGun;
    state.shooter = shooter;
    return state;
}

// Counts the waiting entries without taking them. A pause counts as an entry too: the victory tune
// makes five.
int queuedTones(const machine::Speaker& speaker) {
    return static_cast<int>(speaker.entries().size());
}

TEST(DesertionTest, EachCompanyLosesOneManAndNoCasualty) {
    for (const state::SideId shooter : {state::SideId::left, state::SideId::right}) {
        state::BattleState state = battle(shooter);
        // A company already worn down shows that desertion takes one man from the present figure:
        // 40 becomes 39, while the left side goes from 101 to 100.
        side(state, state::SideId::right).men = 40.0F;
        game::applyDesertion(state);
        EXPECT_EQ(side(state, state::SideId::left).men, 100.0F);
        EXPECT_EQ(side(state, state::SideId::right).men, 39.0F);
        EXPECT_EQ(side(state, state::SideId::left).casualties, 0.0F);
        EXPECT_EQ(side(state, state::SideId::right).casualties, 0.0F);
    }
}

TEST(NearMissTest, LossesFollowTheMenLeftAndTheDistance) {
    // One near miss on the company that did not fire. Up to a distance of 8 the loss is floor(men
    // / (2 × distance)), and fewer than 10 men left destroys the company. The tone sounds only for
    // a company that survives.
    struct Case {
        float men;
        float distance;
        float menAfter;
        bool destroyed;
        bool tone;
    };
    // The cases sit on both sides of each limit: 8 against 8.01 for the reach, 10 men left against
    // 9 for the strength. With 9 men at 8.01 nothing happens, so being weak does not destroy a
    // company without a near miss.
    const std::array<Case, 10> cases = {{
        {100.0F, 8.0F, 94.0F, false, true},     // floor(100 / 16) = 6
        {100.0F, 8.01F, 100.0F, false, false},  // too far
        {100.0F, 1.0F, 50.0F, false, true},
        {100.0F, 2.5F, 80.0F, false, true},
        {15.0F, 8.0F, 15.0F, false, true},  // no loss, still the tone
        {20.0F, 1.0F, 10.0F, false, true},  // 10 is enough to fight on
        {18.0F, 1.0F, 9.0F, true, false},
        {9.0F, 8.0F, 9.0F, true, false},  // below 10 already: any near miss destroys it
        {9.0F, 8.01F, 9.0F, false, false},
        {17.0F, 1.05F, 9.0F, true, false},  // floor(17 / 2.1) = 8
    }};
    for (const Case& c : cases) {
        for (const state::SideId shooter : {state::SideId::left, state::SideId::right}) {
            // The shell lands on either side of the gun, so a distance taken without its absolute
            // value would fail.
            for (const float direction : {-1.0F, 1.0F}) {
                // A new rig for each case starts with an empty sound queue; the tone count below
                // would otherwise include earlier cases.
                auto rig = makeRig("");
                state::BattleState state = battle(shooter);
                state::Side& target = side(state, state::otherSide(shooter));
                target.men = c.men;
                // Starting above zero shows that the loss is added to earlier casualties: 100 men
                // at distance 8 lose 6, which makes 9.
                target.casualties = 3.0F;
                state::Shot shot;
                shot.shellX = target.gunX + direction * c.distance;
                shot.shellY = 40.0F;
                const std::string label = "men " + std::to_string(c.men) + " d " +
                                          std::to_string(c.distance) + " shooter " +
                                          std::to_string(state::sideNumber(shooter));

                const bool destroyed = game::assessNearMiss(rig->machine.speaker, state, shot);
                EXPECT_EQ(destroyed, c.destroyed) << label;
                EXPECT_EQ(target.men, c.menAfter) << label;
                // Only the men lost to this shot are charged here, even when the company is
                // destroyed: 18 men at distance 1 give 3 + 9 = 12. The 9 still standing are left
                // for endBattle to charge.
                EXPECT_EQ(target.casualties, 3.0F + c.men - c.menAfter) << label;
                // The flag must agree with the returned result, because endBattle uses it to
                // choose who opens the next battle.
                EXPECT_EQ(state.nearMissKill, c.destroyed) << label;
                EXPECT_EQ(side(state, shooter).men, 101.0F) << label << ": the shooter loses nobody";
                ASSERT_EQ(queuedTones(rig->machine.speaker), c.tone ? 1 : 0) << label;
                if (c.tone) {
                    machine::SoundEntry entry;
                    ASSERT_TRUE(rig->machine.speaker.entries().tryPop(entry));
                    EXPECT_EQ(entry.frequency, 179.0F);
                    // Five clock ticks at 18.2 a second, about 0.275 seconds.
                    EXPECT_NEAR(entry.soundSeconds, 5.0 / 18.2, 1e-6);
                }
            }
        }
    }
}

TEST(NearMissTest, ALandingNearTheShootersOwnGunCostsNothing) {
    for (const state::SideId shooter : {state::SideId::left, state::SideId::right}) {
        auto rig = makeRig("");
        state::BattleState state = battle(shooter);
        state::Shot shot;
        // Three pixels from a gun would cost floor(101 / 6) = 16 men if the shooter's own company
        // were counted; the other gun is at least 177 away.
        shot.shellX = side(state, shooter).gunX + 3.0F;
        EXPECT_FALSE(game::assessNearMiss(rig->machine.speaker, state, shot));
        EXPECT_EQ(side(state, state::SideId::left).men, 101.0F);
        EXPECT_EQ(side(state, state::SideId::right).men, 101.0F);
        EXPECT_EQ(queuedTones(rig->machine.speaker), 0);
    }
}

TEST(NearMissTest, AShellPositionThatIsNoNumberIsNoNearMiss) {
    auto rig = makeRig("");
    state::BattleState state = battle(state::SideId::left);
    state::Shot shot;
    // Every ordered comparison with NaN is false, so a check that only turns away distances above
    // 8 would let this shell through and spoil the count of men.
    shot.shellX = std::nanf("");
    EXPECT_FALSE(game::assessNearMiss(rig->machine.speaker, state, shot));
    EXPECT_EQ(side(state, state::SideId::right).men, 101.0F);
    EXPECT_FALSE(state.nearMissKill);
}

// Fills text rows 1 to 3 so that the blanking shows.
void fillPanelRows(machine::Screen& screen) {
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 40; ++column) {
            screen.locate(row, column);
            screen.putCharacter('X');
        }
    }
}

TEST(EndBattleTest, BlanksThePanelAndShowsTheTallyOnRowOne) {
    auto rig = makeRig("");
    machine::Screen& screen = rig->machine.screen;
    screen.setGraphicsMode();
    screen.setColours(1, 1);
    fillPanelRows(screen);
    state::BattleState state = battle(state::SideId::left);
    side(state, state::SideId::left).men = 100.0F;
    side(state, state::SideId::right).men = 100.0F;
    state.shot.shellX = kRightGun;
    state.shot.shellY = 50.0F;

    game::endBattle(rig->machine, state, state.shot, true, rig->music, rig->drawing);

    // The X left at the end of each row fixes how far the blanking reaches: 39 columns on rows 1
    // and 2, but 38 on row 3.
    EXPECT_EQ(rowText(screen, 1), padded(" CASUALTIES   left= 0  right= 100", 39) + "X");
    EXPECT_EQ(rowText(screen, 2), padded("", 39) + "X");
    EXPECT_EQ(rowText(screen, 3), padded("", 38) + "XX");
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(EndBattleTest, EachEndingChargesTheDestroyedSideAndNamesTheNextOpener) {
    // enemyDestroyed false means that the shell came down on the shooter's own gun. The destroyed
    // side opens the next battle, except after a near-miss kill, when the side that fired opens
    // it.
    struct Case {
        const char* name;
        SideId fired;
        bool enemyDestroyed;
        bool nearMissKill;
        SideId destroyedSide;
        SideId firstShooterNextBattle;
        bool victoryTune;
    };
    constexpr SideId kLeft = SideId::left;
    constexpr SideId kRight = SideId::right;
    const std::array<Case, 6> cases = {{
        {"direct hit", kLeft, true, false, kRight, kRight, true},
        {"direct hit", kRight, true, false, kLeft, kLeft, true},
        {"near-miss kill", kLeft, true, true, kRight, kLeft, true},
        {"near-miss kill", kRight, true, true, kLeft, kRight, true},
        {"own gun", kLeft, false, false, kLeft, kLeft, false},
        {"own gun", kRight, false, false, kRight, kRight, false},
    }};
    for (const Case& c : cases) {
        auto rig = makeRig("");
        rig->machine.screen.setGraphicsMode();
        state::BattleState state = battle(c.fired);
        // Unequal figures expose a charge to the wrong side: the left would come to 11 + 37 = 48,
        // the right to 52 + 8 = 60.
        side(state, state::SideId::left).men = 37.0F;
        side(state, state::SideId::left).casualties = 11.0F;
        side(state, state::SideId::right).men = 8.0F;
        side(state, state::SideId::right).casualties = 52.0F;
        state.nearMissKill = c.nearMissKill;
        // Halfway between the guns, so the landing place cannot tell which side was destroyed;
        // only the shooter and the arguments can.
        state.shot.shellX = 150.0F;
        state.shot.shellY = 90.0F;
        const std::string label =
            std::string(c.name) + " by side " + std::to_string(state::sideNumber(c.fired));

        game::endBattle(rig->machine, state, state.shot, c.enemyDestroyed, rig->music, rig->drawing);

        const float left = c.destroyedSide == kLeft ? 48.0F : 11.0F;
        const float right = c.destroyedSide == kRight ? 60.0F : 52.0F;
        EXPECT_EQ(side(state, state::SideId::left).casualties, left) << label;
        EXPECT_EQ(side(state, state::SideId::right).casualties, right) << label;
        EXPECT_EQ(side(state, state::SideId::left).men, 37.0F) << label << ": the men stay as they were";
        EXPECT_EQ(side(state, state::SideId::right).men, 8.0F) << label;
        // Every turn begins with the switch to the other side.
        EXPECT_EQ(state::otherSide(state.shooter), c.firstShooterNextBattle) << label;
        // The victory tune: three notes and two pauses.
        EXPECT_EQ(queuedTones(rig->machine.speaker), c.victoryTune ? 5 : 0) << label;
        // The casts print whole numbers; std::to_string of a float would add six decimals.
        const std::string tally = " CASUALTIES   left= " + std::to_string(static_cast<int>(left)) +
                                  "  right= " + std::to_string(static_cast<int>(right));
        EXPECT_EQ(rowText(rig->machine.screen, 1), padded(tally, 40)) << label;
    }
}

TEST(EndBattleTest, TheBurstStandsWhereTheShellStopped) {
    auto rig = makeRig("");
    machine::Screen& screen = rig->machine.screen;
    screen.setGraphicsMode();
    state::BattleState state = battle(state::SideId::right);
    // A near-miss kill is the ending where the impact and the destroyed gun lie apart, here by 40
    // pixels, so a burst drawn at the gun would show.
    state.nearMissKill = true;
    state.shot.shellX = 100.0F;  // a near-miss kill far from the gun at 60
    // This is a height above the bottom of the 200-row screen, while pixel rows count downwards:
    // 200 − 80 = 120.
    state.shot.shellY = 80.0F;
    game::endBattle(rig->machine, state, state.shot, true, rig->music, rig->drawing);
    // The burst fills the pixel above the impact at (100, 120) and nothing near the left gun.
    EXPECT_EQ(screen.pixel(100, 119), 2);
    EXPECT_EQ(screen.pixel(101, 121), 2);
    EXPECT_EQ(screen.pixel(machine::nearest(kLeftGun), 130), 0);
    // The count covers the whole screen, so a second burst or a stray pixel in colour 2 would fail
    // it.
    EXPECT_EQ(game_test::countPixels(screen, 2), 321);
}

}  // namespace
