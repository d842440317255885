// The game log: lines that are whole JSON objects, numbers that read back, texts kept safe.
#include "game/game_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "battlefield/terrain.h"
#include "gunnery/fire_control.h"
#include "gunnery/flight.h"
#include "log_reading.h"

namespace {

using game_test::field;
using game_test::items;
using game_test::LogFile;
using state::side;

// Writes log lines through a GameLog into a temporary file and reads them back as text while that
// file is still open. Each test with a file fills a battle state, calls one of the log's methods
// and cuts the line apart with field and items, or compares it whole. Many numbers are compared
// for exact equality after strtof, so the log has to print enough digits to give back the same
// float. The LogFile is declared before the log that was handed its stream, so it is closed and
// removed only after the log is gone.
void setTyped(machine::InputText& text, std::string_view typed) {
    // The length alone marks where the text ends: no terminator is written, and chars past the
    // length keep what they held.
    text.length = typed.size();
    for (std::size_t i = 0; i < typed.size(); ++i) {
        text.chars[i] = typed[i];
    }
}

// Starts from a reset state and then gives the columns unequal heights, so a list shifted by one
// column shows up in a comparison. Column 3 gets 15 + 1 = 16 and column 180 gets 75; index 0 keeps
// its reset value because columns count from 1.
state::BattleState sampleState() {
    state::BattleState state;
    state::resetBattle(state);
    for (int x = 1; x <= state::kColumns; ++x) {
        state.heights[static_cast<std::size_t>(x)] = 15.0F + static_cast<float>(x) / 3.0F;
    }
    side(state, state::SideId::left).gunX = 47.0F;
    side(state, state::SideId::right).gunX = 231.0F;
    state.baseWind = -12.345678F;
    state.shooter = state::SideId::right;
    return state;
}

// Holds no expectations: it passes when both calls on a log without a file simply return.
TEST(GameLogTest, WithoutAFileNothingIsWritten) {
    const game::GameLog log;
    const state::BattleState state = sampleState();
    log.battle(state, battlefield::Terrain{});
    log.end(state);
}

TEST(GameLogTest, BattleLineHoldsTheDrawsTheBoundsTheGunsAndTheColumnsOneTo320) {
    LogFile file;
    const game::GameLog log(file.file());
    const state::BattleState state = sampleState();
    battlefield::Terrain terrain;
    terrain.leftPlateauEnd = 77;
    terrain.rightPlateauStart = 213;
    // 1/3 is the hard one: printed as 0.333333 it would read back as another float.
    terrain.draws = {0.1F, 0.2F, 1.0F / 3.0F, 0.999999F, 0.0F, 0.5F, 0.25F, 0.7F};
    log.battle(state, terrain);

    const std::vector<std::string> lines = file.lines();  // read while the log is open: flushed
    ASSERT_EQ(lines.size(), 1U);
    const std::string& line = lines[0];
    EXPECT_EQ(line.front(), '{');
    EXPECT_EQ(line.back(), '}');
    EXPECT_EQ(field(line, "event"), "\"battle\"");
    EXPECT_EQ(field(line, "leftPlateauEnd"), "77");
    EXPECT_EQ(field(line, "rightPlateauStart"), "213");
    EXPECT_EQ(field(line, "gunX"), "[47,231]");
    const std::vector<std::string> draws = items(field(line, "draws"));
    ASSERT_EQ(draws.size(), 8U);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(std::strtof(draws[i].c_str(), nullptr), terrain.draws[i]) << draws[i];
    }
    const std::vector<std::string> heights = items(field(line, "heights"));
    ASSERT_EQ(heights.size(), 320U);
    // Item 0 of the list belongs to column 1, hence x - 1 on the text and x on the state;
    // heights[0] is not part of the line.
    for (std::size_t x = 1; x <= 320; ++x) {
        EXPECT_EQ(std::strtof(heights[x - 1].c_str(), nullptr), state.heights[x]) << x;
    }
    EXPECT_EQ(std::strtof(field(line, "baseWind").c_str(), nullptr), state.baseWind);
}

TEST(GameLogTest, TurnLineKeepsWhatWasFiredAndWhereTheShellEnded) {
    LogFile file;
    const game::GameLog log(file.file());
    state::BattleState state = sampleState();
    side(state, state::SideId::left).men = 57.0F;
    side(state, state::SideId::right).men = 56.0F;
    state.wind = -7.0F;
    // Copied before the changes below: men must come out as 57 and 56 and wind as -7, although the
    // state then says 28 and 13.
    const state::FiredShot fired = state::firedShot(state);
    // What happens after the shell left the gun does not change what was fired.
    side(state, state::SideId::left).men = 28.0F;
    state.wind = 13.0F;
    state.shot.t = 17.7000046F;
    state.shot.shellX = 185.53125F;
    state.shot.shellY = 29.2F;
    // Unlike men and wind, heights are taken from the state at the time of the call, so this late
    // change must appear, as item 179 of the list.
    state.heights[180] = 11.5F;
    gunnery::ShotEntry entry;
    entry.launchAngle = -44.5F;
    entry.launchSpeed = 12.3F;
    setTyped(entry.typedAngle, "45.5");
    setTyped(entry.typedSpeed, "123");

    log.turn(state, fired, entry, gunnery::ShotOutcome::groundHit);

    const std::vector<std::string> lines = file.lines();
    ASSERT_EQ(lines.size(), 1U);
    const std::string& line = lines[0];
    EXPECT_EQ(field(line, "event"), "\"turn\"");
    EXPECT_EQ(field(line, "shooter"), "2");
    EXPECT_EQ(field(line, "men"), "[57,56]");
    EXPECT_EQ(field(line, "wind"), "-7");
    EXPECT_EQ(field(line, "angle"), "\"45.5\"");
    EXPECT_EQ(field(line, "speed"), "\"123\"");
    EXPECT_EQ(field(line, "outcome"), "\"groundHit\"");
    EXPECT_EQ(std::strtof(field(line, "launchAngle").c_str(), nullptr), -44.5F);
    EXPECT_EQ(std::strtof(field(line, "launchSpeed").c_str(), nullptr), 12.3F);
    EXPECT_EQ(std::strtof(field(line, "t").c_str(), nullptr), state.shot.t);
    EXPECT_EQ(std::strtof(field(line, "shellX").c_str(), nullptr), state.shot.shellX);
    EXPECT_EQ(std::strtof(field(line, "shellY").c_str(), nullptr), state.shot.shellY);
    const std::vector<std::string> heights = items(field(line, "heights"));
    ASSERT_EQ(heights.size(), 320U);
    EXPECT_EQ(heights[179], "11.5");
}

// JSON has no spelling for NaN or infinity, so null keeps the line parseable. NaN and both signs
// of infinity are tried, in fields from the state and from the entry.
TEST(GameLogTest, NumbersThatAreNotFiniteAreWrittenAsNull) {
    LogFile file;
    const game::GameLog log(file.file());
    state::BattleState state = sampleState();
    const state::FiredShot fired = state::firedShot(state);
    state.shot.shellX = std::numeric_limits<float>::quiet_NaN();
    state.shot.shellY = -std::numeric_limits<float>::infinity();
    gunnery::ShotEntry entry;
    entry.launchSpeed = std::numeric_limits<float>::infinity();
    log.turn(state, fired, entry, gunnery::ShotOutcome::leftScreen);
    const std::string line = file.lines().at(0);
    EXPECT_EQ(field(line, "shellX"), "null");
    EXPECT_EQ(field(line, "shellY"), "null");
    EXPECT_EQ(field(line, "launchSpeed"), "null");
    EXPECT_EQ(field(line, "outcome"), "\"leftScreen\"");
}

TEST(GameLogTest, TypedTextIsEscapedSoEveryLineStaysOneJsonObject) {
    struct Case {
        std::string typed;
        std::string written;
    };
    // A typed quote or backslash gains a backslash. A brace and a comma inside the text stay as
    // they are, which field copes with by tracking quotes. The control codes tried here come out
    // as the escape of their picture.
    const std::vector<Case> cases = {
        {"45", "\"45\""},
        {"4\"5", "\"4\\\"5\""},
        {"a\\b", "\"a\\\\b\""},
        {"x}y,z", "\"x}y,z\""},
        {std::string("\x82", 1), "\"\\u00e9\""},             // é in the PC character set
        {std::string("\x1b", 1), "\"\\u2190\""},             // ← in the PC character set
        {std::string("\x01\x7f", 2), "\"\\u263a\\u2302\""},  // ☺ and ⌂
        {std::string("\n", 1), "\"\\u25d9\""},               // ◙, never a line break
    };
    for (const Case& c : cases) {
        LogFile file;
        const game::GameLog log(file.file());
        const state::BattleState state = sampleState();
        gunnery::ShotEntry entry;
        setTyped(entry.typedAngle, c.typed);
        setTyped(entry.typedSpeed, "1");
        log.turn(state, state::firedShot(state), entry, gunnery::ShotOutcome::ownGunHit);
        const std::vector<std::string> lines = file.lines();
        ASSERT_EQ(lines.size(), 1U) << c.written;
        EXPECT_EQ(field(lines[0], "angle"), c.written);
        EXPECT_EQ(field(lines[0], "speed"), "\"1\"");
        EXPECT_EQ(lines[0].back(), '}');
    }
}

TEST(GameLogTest, EndLineHoldsTheTallyAndTheShooterAsTheBattleLeftIt) {
    LogFile file;
    const game::GameLog log(file.file());
    state::BattleState state = sampleState();
    side(state, state::SideId::left).casualties = 4.0F;
    side(state, state::SideId::right).casualties = 100.0F;
    state.shooter = state::SideId::left;
    log.end(state);
    // A second call adds a second line rather than replacing the first.
    log.end(state);
    const std::vector<std::string> lines = file.lines();
    ASSERT_EQ(lines.size(), 2U);
    // Comparing the whole line also fixes the order of the fields and the absence of blanks; the
    // left side is written as shooter 1.
    EXPECT_EQ(lines[0], "{\"event\":\"end\",\"casualties\":[4,100],\"shooter\":1}");
}

}  // namespace
