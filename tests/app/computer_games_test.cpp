// Whole headless games of the program with computer sides, their records and replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/shared_figures.h"

namespace {

using test_support::quoted;
using test_support::readFile;
using test_support::scratch;
using test_support::writeFile;

// Runs the program; its standard error goes to `errors`.
int run(const std::string& arguments, const std::filesystem::path& errors) {
    // The redirection is part of the command text, so the shell that runs it must understand "2>";
    // the path is quoted so that spaces in it do not split it.
    return test_support::run(arguments + " 2>" + quoted(errors));
}

// The start-up answers (colour, the pause, steady wind), then "Y" to every replay question but
// the last.
std::string keysForBattles(int battles) {
    std::string keys(test_support::kSteadyStart);
    // Counting from 1 leaves one answer fewer than battles: for 4 battles the keys end in Y, Y, Y,
    // N, and for 1 battle in N alone.
    for (int i = 1; i < battles; ++i) {
        keys += "Y\n";
    }
    return keys + "N\n";
}

// Finds a value by plain text search instead of parsing JSON, so the value must follow the colon
// with no space. From {"event":"turn","shooter":2} it returns turn for event and 2 for shooter. A
// missing name gives an empty string.
std::string field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) {
        return {};
    }
    std::size_t begin = at + key.size();
    if (line[begin] == '"') {
        ++begin;
        return line.substr(begin, line.find('"', begin) - begin);
    }
    // A bare value ends at the next comma or closing brace; with neither, the rest of the line is
    // taken.
    return line.substr(begin, line.find_first_of(",}", begin) - begin);
}

// A winner of 0 means that no end event was read for the battle; sides are numbered 1 and 2.
struct Battle {
    int winner = 0;
    std::vector<int> shooters;  // of every turn
    bool windSteady = true;
};

// The battles of a game log, each with its winner, read from the shot that ended it.
std::vector<Battle> battlesOf(const std::string& log) {
    std::vector<Battle> battles;
    std::istringstream lines(log);
    std::string line;
    // The winner is worked out at the end event from the turn before it, so the last shooter and
    // outcome must outlive their own line.
    int lastShooter = 0;
    std::string lastOutcome;
    std::string firstWind;
    while (std::getline(lines, line)) {
        const std::string event = field(line, "event");
        if (event == "battle") {
            battles.emplace_back();
            // Each battle is compared with its own first wind, so a change of wind between battles
            // does not count as unsteady.
            firstWind.clear();
        } else if (event == "turn" && !battles.empty()) {
            // std::stoi throws on an empty string, so a turn line without a shooter fails the test
            // with an exception.
            lastShooter = std::stoi(field(line, "shooter"));
            lastOutcome = field(line, "outcome");
            battles.back().shooters.push_back(lastShooter);
            const std::string wind = field(line, "wind");
            if (firstWind.empty()) {
                firstWind = wind;
            }
            // Once false, this stays false for the battle, even if a later turn has the first wind
            // again.
            battles.back().windSteady = battles.back().windSteady && wind == firstWind;
        } else if (event == "end" && !battles.empty()) {
            // A gun that hits itself gives the win to the other side: 3 - 1 is 2 and 3 - 2 is 1.
            // With any other outcome the last shooter wins.
            battles.back().winner = lastOutcome == "ownGunHit" ? 3 - lastShooter : lastShooter;
        }
    }
    return battles;
}

// The best gunner on the left against a beginner on the right, over many battlefields.
TEST(ComputerGames, TheBestBeatsABeginnerAndKillsWithinFewShots) {
    constexpr int kRuns = 20;
    constexpr int kBattles = 11;
    const std::filesystem::path keys = scratch("keys");
    writeFile(keys, keysForBattles(kBattles));
    int battles = 0;
    int bestWins = 0;
    int bestShots = 0;
    int steadyWins = 0;
    for (int runIndex = 0; runIndex < kRuns; ++runIndex) {
        const std::filesystem::path log = scratch("log" + std::to_string(runIndex));
        char time[16];
        // Gives every run a different start time: run 0 plays at 07:00:00, run 12 at 07:24:36 and
        // run 19 at 14:13:07. The minutes alone differ over the 20 runs, and the hour stays
        // between 7 and 18.
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", 7 + runIndex % 12, (runIndex * 7) % 60,
                      (runIndex * 13) % 60);
        ASSERT_EQ(run("--headless --keys " + quoted(keys) + " --time " + time +
                          " --computer both --skill 5,1 --log " + quoted(log),
                      scratch("errors")),
                  0);
        const std::vector<Battle> played = battlesOf(readFile(log));
        ASSERT_EQ(played.size(), static_cast<std::size_t>(kBattles)) << time;
        for (const Battle& battle : played) {
            ASSERT_NE(battle.winner, 0) << time << ": every battle ends with a destroyed gun";
            ASSERT_TRUE(battle.windSteady) << time;
            ++battles;
            if (battle.winner == 1) {
                ++bestWins;
                ++steadyWins;
                for (const int shooter : battle.shooters) {
                    // Only side 1's own shots in battles it won are counted, so shooters 1, 2, 1
                    // add two.
                    bestShots += shooter == 1 ? 1 : 0;
                }
            }
        }
    }
    const double winRate = static_cast<double>(bestWins) / battles;
    const double meanShots = static_cast<double>(bestShots) / steadyWins;
    RecordProperty("battles", battles);
    RecordProperty("winRatePercent", static_cast<int>(winRate * 100.0));
    RecordProperty("meanShotsTimes100", static_cast<int>(meanShots * 100.0));
    std::printf("battles %d, skill 5 won %d (%.1f%%), mean shots to the kill %.2f\n", battles, bestWins,
                winRate * 100.0, meanShots);
    // Twenty runs of 11 battles make 220, so the 0.9 below asks for at least 198 wins.
    EXPECT_GT(battles, 200);
    EXPECT_GE(winRate, 0.9);
    EXPECT_LE(meanShots, 3.0);
}

// A game of two computer sides, recorded and played back, gives the same log to the byte.
TEST(ComputerGames, ARecordedGameReplaysToTheSameLog) {
    const std::filesystem::path keys = scratch("keys");
    const std::filesystem::path record = scratch("record");
    const std::filesystem::path firstLog = scratch("first.log");
    const std::filesystem::path replayLog = scratch("replay.log");
    const std::filesystem::path firstDump = scratch("first.txt");
    const std::filesystem::path replayDump = scratch("replay.txt");
    writeFile(keys, keysForBattles(4));
    ASSERT_EQ(run("--headless --keys " + quoted(keys) + " --computer both --skill 2,3 --record " +
                      quoted(record) + " --log " + quoted(firstLog) + " --text-dump " + quoted(firstDump),
                  scratch("errors")),
              0);
    // The replay gets no keys, sides or skills on its command line, so these have to come from the
    // record.
    ASSERT_EQ(run("--headless --replay " + quoted(record) + " --log " + quoted(replayLog) + " --text-dump " +
                      quoted(replayDump),
                  scratch("errors")),
              0)
        << readFile(scratch("errors"));
    const std::string log = readFile(firstLog);
    // Four battles must be in the log first; otherwise two empty logs would also compare equal.
    EXPECT_EQ(battlesOf(log).size(), 4U);
    EXPECT_EQ(readFile(replayLog), log);
    EXPECT_EQ(readFile(replayDump), readFile(firstDump));

    // The record: its header, the time the run read, the start-up answers and the computer's lines.
    const std::string text = readFile(record);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("shellduel-record 1\ntime ", 0), 0U) << text;
    std::istringstream lines(text);
    std::string line;
    int typed = 0;
    for (int number = 1; std::getline(lines, line); ++number) {
        typed += number > 2 ? 1 : 0;
    }
    // Three start-up answers and one shot in each of four battles make 7, and the replay answers
    // push the count above it.
    EXPECT_GT(typed, 3 + 4) << "the players' answers and at least one shot a battle";
}

// The message is a fragment that the error output must contain, not its whole text.
struct BadRecord {
    const char* name;
    const char* text;
    const char* message;
};

class BadRecords : public testing::TestWithParam<BadRecord> {};

TEST_P(BadRecords, AreRefusedBeforeAnythingStartsNamingTheLine) {
    const BadRecord& c = GetParam();
    const std::filesystem::path record = scratch("record");
    const std::filesystem::path log = scratch("log");
    const std::filesystem::path errors = scratch("errors");
    // A log left by an earlier run would make the last check fail though nothing was played.
    std::filesystem::remove(log);
    writeFile(record, c.text);
    EXPECT_EQ(run("--headless --replay " + quoted(record) + " --log " + quoted(log), errors), 2);
    const std::string message = readFile(errors);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // Exactly one newline means that the refusal is a single line, with no further errors after
    // it.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_FALSE(std::filesystem::exists(log)) << "nothing was played";
}

INSTANTIATE_TEST_SUITE_P(
    Records, BadRecords,
    testing::Values(
        BadRecord{"WrongHeader", "shellduel-record 2\ntime 10:00:00\n", "line 1: "},
        BadRecord{"NoHeader", "", "line 1: "},
        BadRecord{"BadTime", "shellduel-record 1\ntime 25:00:00\n0 1\n", "line 2: "},
        BadRecord{"MissingTime", "shellduel-record 1\n", "line 2: "},
        BadRecord{"NoMilliseconds", "shellduel-record 1\ntime 10:00:00\n0 1\n0 \nfast 45,100\n", "line 5: "},
        BadRecord{"TimeGoesBack", "shellduel-record 1\ntime 10:00:00\n50 1\n40 \n", "line 4: "},
        BadRecord{"BadEscape", "shellduel-record 1\ntime 10:00:00\n0 1\n5 a\\qb\n", "line 4: "},
        BadRecord{"LastLineCutShort", "shellduel-record 1\ntime 10:00:00\n0 1\n0 \n0 N\n3 45,1",
                  "line 6: cut short"},
        BadRecord{"TimeCutShort", "shellduel-record 1\ntime 10:00:00", "line 2: cut short"},
        BadRecord{"NoSpaceAfterTheMilliseconds", "shellduel-record 1\ntime 10:00:00\n0 1\n5\n", "line 4: "}),
    [](const testing::TestParamInfo<BadRecord>& info) { return std::string(info.param.name); });

}  // namespace
