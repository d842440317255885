// The cycle of battles and turns: what runs when, seen through the game log and the screen.
#include "game/battle_cycle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_log.h"
#include "game_rig.h"
#include "log_reading.h"
#include "machine/speaker.h"
#include "support/scripted_random.h"
#include "support/shared_figures.h"

namespace {

using game_test::events;
using game_test::field;
using game_test::items;
using game_test::LogFile;
using game_test::makeRig;
using game_test::rowText;

// Ground of eight middling draws: plateaus 1..83 and 228..320 at 15, guns at 51 and 264, a hill.
std::vector<float> groundDraws() {
    return std::vector<float>(8, 0.5F);
}

std::vector<float> concat(std::vector<float> first, const std::vector<float>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A shot that climbs away over the top and leaves the screen, from either side.
constexpr std::string_view kAway = "45,1000\n";
// Straight up, hardly moving: it comes down on its own gun at its second step.
constexpr std::string_view kOwnGun = "90,1\n";

std::string repeat(std::string_view line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

struct CycleRun {
    std::unique_ptr<game_test::Rig> rig;
    std::vector<std::string> lines;
};

// Runs the cycle from a given first shooter until the program ends; the log as written.
// Caps Lock and Num Lock on, as start-up leaves them, unless `capsLock` is false.
CycleRun runCycle(const std::string& script, test_support::ScriptedRandom& random, bool windVaries,
                  float windSpread, state::SideId shooterBefore, bool capsLock = true) {
    CycleRun run{makeRig(script), {}};
    game_test::Rig& rig = *run.rig;
    rig.machine.bios.writeKeyboardFlags(capsLock ? test_support::kCapsAndNumLock
                                                 : test_support::kNumLockOnly);
    rig.machine.screen.setGraphicsMode();
    rig.options.windVaries = windVaries;
    rig.options.windSpread = windSpread;
    rig.state.shooter = shooterBefore;
    const LogFile file;
    rig.log = game::GameLog(file.file());
    machine::runToEnd(rig.machine, rig.host, game::runBattles(rig.machine, random, rig));
    EXPECT_FALSE(rig.machine.running());
    run.lines = file.lines();
    return run;
}

TEST(BattleCycleTest, SteadyWindIsDrawnOnceAndAShellThatLeavesTheScreenCostsNothing) {
    // Base wind 0.75 × 100 − 50 = 25; a spread of 0 makes every wind 25.
    test_support::ScriptedRandom random(concat(groundDraws(), {0.75F, 0.3F}));
    const CycleRun run = runCycle(repeat(kAway, 3), random, false, 0.0F, state::SideId::left);

    EXPECT_EQ(random.remaining(), 0U);
    ASSERT_EQ(events(run.lines, "battle").size(), 1U);
    const std::string battleHeights = field(run.lines[0], "heights");
    const std::vector<std::string> turns = events(run.lines, "turn");
    ASSERT_EQ(turns.size(), 3U);
    for (std::size_t turn = 0; turn < turns.size(); ++turn) {
        const std::string& line = turns[turn];
        EXPECT_EQ(field(line, "shooter"), turn % 2 == 0 ? "2" : "1") << turn;
        const std::string men = std::to_string(100 - turn);
        std::string bothSides = "[";
        bothSides.append(men).append(",").append(men).append("]");
        EXPECT_EQ(field(line, "men"), bothSides) << turn;
        EXPECT_EQ(field(line, "wind"), "25") << turn;
        EXPECT_EQ(field(line, "outcome"), "\"leftScreen\"") << turn;
        EXPECT_EQ(field(line, "heights"), battleHeights) << turn << ": no crater";
    }
    EXPECT_TRUE(run.rig->machine.speaker.entries().empty()) << "no tone";
    EXPECT_TRUE(events(run.lines, "end").empty());
}

TEST(BattleCycleTest, VaryingWindIsDrawnBeforeEveryTurnAndAZeroIsDrawnAgain) {
    // Base wind 0; spread 10: 0.93 gives 8, 0.12 gives −8, 0.52 gives 0 (drawn again), 0.78 gives 5,
    // and 0.3 (−4) is drawn before the fourth turn, whose entry never comes.
    test_support::ScriptedRandom random(concat(groundDraws(), {0.5F, 0.93F, 0.12F, 0.52F, 0.78F, 0.3F}));
    const CycleRun run = runCycle(repeat(kAway, 3), random, true, 10.0F, state::SideId::right);

    EXPECT_EQ(random.remaining(), 0U);
    const std::vector<std::string> turns = events(run.lines, "turn");
    ASSERT_EQ(turns.size(), 3U);
    EXPECT_EQ(field(turns[0], "wind"), "8");
    EXPECT_EQ(field(turns[1], "wind"), "-8");
    EXPECT_EQ(field(turns[2], "wind"), "5");
    EXPECT_EQ(field(turns[0], "shooter"), "1");
    // The panel of the turn that waits shows the wind drawn for it.
    EXPECT_EQ(rowText(run.rig->machine.screen, 2).substr(17, 2), " 4");
    EXPECT_EQ(run.rig->machine.screen.characterAt(3, 20), 27);
}

// The tones the speaker was given, by their length in clock ticks.
std::vector<int> toneTicks(machine::Speaker& speaker) {
    std::vector<int> ticks;
    machine::SoundEntry entry;
    while (speaker.entries().tryPop(entry)) {
        EXPECT_EQ(entry.frequency, 179.0F);
        ticks.push_back(static_cast<int>(std::lround(entry.soundSeconds / machine::kClockTickSeconds)));
    }
    return ticks;
}

TEST(BattleCycleTest, AGroundHitDigsItsCraterAndThenCountsTheNearMiss) {
    // Side 2 fires first; this shot comes down a few pixels beside the left gun at 51.
    test_support::ScriptedRandom random(concat(groundDraws(), {0.75F, 0.3F}));
    const CycleRun run = runCycle("55,148\n", random, false, 0.0F, state::SideId::left);
    const std::vector<std::string> turns = events(run.lines, "turn");
    ASSERT_EQ(turns.size(), 1U);
    EXPECT_EQ(field(turns[0], "outcome"), "\"groundHit\"");
    EXPECT_NE(field(turns[0], "heights"), field(run.lines[0], "heights"))
        << "the crater is dug before the log";
    const float distance = std::fabs(std::strtof(field(turns[0], "shellX").c_str(), nullptr) - 51.0F);
    ASSERT_GE(distance, 1.0F);
    ASSERT_LE(distance, 8.0F);
    const float loss = std::floor(100.0F / (2.0F * distance));
    EXPECT_GT(loss, 0.0F);
    EXPECT_EQ(state::side(run.rig->state, state::SideId::left).casualties, loss);
    // The second turn's desertion came before its entry, which never came.
    EXPECT_EQ(state::side(run.rig->state, state::SideId::left).men, 99.0F - loss);
    EXPECT_EQ(toneTicks(run.rig->machine.speaker), (std::vector<int>{3, 5})) << "crater, then near miss";
}

TEST(BattleCycleTest, AGroundHitFarFromBothGunsOnlyDigsACrater) {
    test_support::ScriptedRandom random(concat(groundDraws(), {0.75F, 0.3F}));
    const CycleRun run = runCycle("45,60\n", random, false, 0.0F, state::SideId::right);
    const std::vector<std::string> turns = events(run.lines, "turn");
    ASSERT_EQ(turns.size(), 1U);
    EXPECT_EQ(field(turns[0], "outcome"), "\"groundHit\"");
    const float shellX = std::strtof(field(turns[0], "shellX").c_str(), nullptr);
    ASSERT_GT(std::fabs(shellX - 264.0F), 8.0F);
    EXPECT_EQ(state::side(run.rig->state, state::SideId::right).casualties, 0.0F);
    EXPECT_EQ(toneTicks(run.rig->machine.speaker), (std::vector<int>{3}));
}

TEST(BattleCycleTest, ReplayAnswersStartingWithNEndTheProgram) {
    // Caps Lock is on: a typed "n" is "N".
    for (const std::string answer : {"N", "NO", "N 2", "n"}) {
        test_support::ScriptedRandom random(concat(groundDraws(), {0.75F, 0.3F}));
        const CycleRun run = runCycle(std::string(kOwnGun) + answer + "\n" + std::string(kAway), random,
                                      false, 0.0F, state::SideId::left);
        EXPECT_EQ(events(run.lines, "battle").size(), 1U) << answer;
        ASSERT_EQ(events(run.lines, "end").size(), 1U) << answer;
        EXPECT_EQ(random.remaining(), 0U) << answer;
        const std::string row2 = rowText(run.rig->machine.screen, 2);
        EXPECT_EQ(row2.substr(0, 7), " AGAIN?") << answer;
        EXPECT_NE(row2.find(answer == "n" ? "N" : answer), std::string::npos) << answer;
    }
}

TEST(BattleCycleTest, AnyOtherReplayAnswerStartsANewBattleOpenedByTheSideThatDestroyedItsOwnGun) {
    struct Answer {
        std::string text;
        bool capsLock;  // off: letters stay lower-case
    };
    for (const Answer& typed : {Answer{"", true}, Answer{"n", false}, Answer{"no", false}, Answer{"Y", true},
                                Answer{"AGAIN", true}}) {
        const std::string& answer = typed.text;
        for (const state::SideId shooterBefore : {state::SideId::left, state::SideId::right}) {
            test_support::ScriptedRandom random(
                concat(concat(groundDraws(), {0.75F, 0.3F}), concat(groundDraws(), {0.25F, 0.6F})));
            const CycleRun run = runCycle(std::string(kOwnGun) + answer + "\n" + std::string(kAway), random,
                                          false, 0.0F, shooterBefore, typed.capsLock);
            const std::string label =
                "'" + answer + "' from " + std::to_string(state::sideNumber(shooterBefore));
            EXPECT_EQ(random.remaining(), 0U) << label;
            ASSERT_EQ(events(run.lines, "battle").size(), 2U) << label;
            const std::vector<std::string> turns = events(run.lines, "turn");
            ASSERT_EQ(turns.size(), 2U) << label;
            EXPECT_EQ(field(turns[0], "outcome"), "\"ownGunHit\"") << label;
            const std::string fired = std::to_string(state::sideNumber(state::otherSide(shooterBefore)));
            EXPECT_EQ(field(turns[0], "shooter"), fired) << label;
            // The side that came down on its own gun opens the next battle, at full strength,
            // in the next battle's wind (0.25 × 100 − 50 = −25).
            EXPECT_EQ(field(turns[1], "shooter"), fired) << label;
            EXPECT_EQ(field(turns[1], "men"), "[100,100]") << label;
            EXPECT_EQ(field(turns[1], "wind"), "-25") << label;
            const std::vector<std::string> ends = events(run.lines, "end");
            ASSERT_EQ(ends.size(), 1U) << label;
            const std::string casualties = shooterBefore == state::SideId::left ? "[0,100]" : "[100,0]";
            EXPECT_EQ(field(ends[0], "casualties"), casualties) << label;
        }
    }
}

TEST(BattleCycleTest, OwnGunHitEndsTheBattleWithTheBurstAndTheTallyButNoVictoryTune) {
    test_support::ScriptedRandom random(concat(groundDraws(), {0.75F, 0.3F}));
    const CycleRun run = runCycle(std::string(kOwnGun), random, false, 0.0F, state::SideId::right);
    const machine::Screen& screen = run.rig->machine.screen;
    EXPECT_EQ(rowText(screen, 1).substr(0, 34), " CASUALTIES   left= 100  right= 0 ");
    EXPECT_EQ(game_test::countPixels(screen, 2), 321);
    EXPECT_TRUE(run.rig->machine.speaker.entries().empty());
    const std::vector<std::string> ends = events(run.lines, "end");
    ASSERT_EQ(ends.size(), 1U);
    EXPECT_EQ(field(ends[0], "shooter"), "2");
}

}  // namespace
