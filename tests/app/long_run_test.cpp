// Long headless runs: three thousand battles, their sound, and a long keys file take the memory of a
// short run, and every battle is logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/shared_figures.h"

namespace {

using test_support::quoted;
using test_support::scratch;

// The start-up questions: black background, steady wind. Every shot then goes straight up at a
// tenth of a pixel per time unit and comes down on the shooter's own gun at its second step, so
// each battle is one turn long; an empty answer to the replay question starts the next battle
// and "N" ends the run.
std::string keysOfBattles(int battles) {
    std::string keys(test_support::kSteadyStart);
    for (int battle = 0; battle < battles; ++battle) {
        keys += "90,1\n";
        keys += battle + 1 < battles ? "\n" : "N\n";
    }
    return keys;
}

struct RunResult {
    int status = -1;     // the exit status, -1 when the program did not exit by itself
    long peakRssKb = 0;  // the largest resident set the program reached
    std::vector<std::string> logLines;
};

// Runs the program headless on `keys` with the log and any `more` options, and reads back what
// the run left. The keys are written a line at a time: the memory of this process goes into the
// figures of a program it starts before that program takes its own.
RunResult runOn(const std::string& tag, const std::function<void(std::ostream&)>& keys,
                const std::vector<std::string>& more = {}) {
    const std::filesystem::path keysFile = scratch(tag + ".keys");
    const std::filesystem::path logFile = scratch(tag + ".jsonl");
    {
        std::ofstream file(keysFile, std::ios::binary);
        keys(file);
    }

    std::string moreOptions;
    for (const std::string& option : more) {
        moreOptions += " " + quoted(std::filesystem::path(option));
    }
    const test_support::ProgramExit exit = test_support::runProgram(
        "--headless --keys " + quoted(keysFile) + " --time 12:00:07 --log " + quoted(logFile) + moreOptions);
    RunResult result;
    result.status = exit.status;
    result.peakRssKb = exit.peakRssKb;
    result.logLines = test_support::readLines(logFile);
    std::filesystem::remove(keysFile);
    std::filesystem::remove(logFile);
    return result;
}

// Plays `battles` one-turn battles headless.
RunResult playBattles(int battles) {
    return runOn(std::to_string(battles), [battles](std::ostream& out) { out << keysOfBattles(battles); });
}

// One process's peak resident memory wanders by a few hundred kilobytes from run to run, more on
// a busy machine; the smaller of two runs of the same keys is the figure compared.
template <typename Run>
RunResult smallerOfTwo(const Run& run) {
    RunResult first = run();
    RunResult second = run();
    return second.peakRssKb < first.peakRssKb ? second : first;
}

// Ten times more may not cost more than the noise of one process's resident memory; half a
// kilobyte kept per battle would already show. Under the sanitizers the allocator's own bookkeeping
// wanders by several hundred kilobytes from run to run, so only a larger growth counts there;
// their leak checker watches the rest.
#ifdef SHELLDUEL_SANITIZED
constexpr long kNoiseKb = 4096;
#else
constexpr long kNoiseKb = 1000;
#endif

int linesWith(const std::vector<std::string>& lines, const std::string& text) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(LongRun, ThreeThousandBattlesAreAllPlayedAndTheMemoryStaysThatOfThreeHundred) {
    constexpr int kBattles = 3000;
    const RunResult shortRun = smallerOfTwo([] { return playBattles(kBattles / 10); });
    const RunResult longRun = smallerOfTwo([] { return playBattles(kBattles); });

    ASSERT_EQ(shortRun.status, 0);
    ASSERT_EQ(longRun.status, 0);
    EXPECT_EQ(linesWith(longRun.logLines, R"("event":"battle")"), kBattles);
    EXPECT_EQ(linesWith(longRun.logLines, R"("event":"turn")"), kBattles);
    EXPECT_EQ(linesWith(longRun.logLines, R"("outcome":"ownGunHit")"), kBattles);
    EXPECT_EQ(linesWith(longRun.logLines, R"("event":"end")"), kBattles);
    ASSERT_FALSE(longRun.logLines.empty());
    EXPECT_NE(longRun.logLines.back().find(R"("event":"end")"), std::string::npos);

    ASSERT_GT(shortRun.peakRssKb, 0);
    EXPECT_LE(longRun.peakRssKb, shortRun.peakRssKb + kNoiseKb)
        << "300 battles: " << shortRun.peakRssKb << " KB, 3000 battles: " << longRun.peakRssKb << " KB";
}

TEST(LongRun, TheSoundOfThreeThousandBattlesGoesToItsFileAsItIsPlayed) {
    // Two turns a battle: a shot that digs a crater, with its tone, then one on the shooter's own gun.
    const auto battles = [](int count) {
        return [count](std::ostream& out) {
            out << test_support::kSteadyStart;
            for (int battle = 0; battle < count; ++battle) {
                out << "60,30\n90,1\n" << (battle + 1 < count ? "\n" : "N\n");
            }
        };
    };
    const std::filesystem::path shortSound = scratch("300.wav");
    const std::filesystem::path longSound = scratch("3000.wav");
    const RunResult shortRun = smallerOfTwo([&] {
        return runOn("300", battles(300), {"--wav", shortSound.string()});
    });
    const RunResult longRun = smallerOfTwo([&] {
        return runOn("3000", battles(3000), {"--wav", longSound.string()});
    });
    ASSERT_EQ(shortRun.status, 0);
    ASSERT_EQ(longRun.status, 0);
    EXPECT_EQ(linesWith(longRun.logLines, R"("event":"end")"), 3000);
    // The craters' tones make the long run's sound several times as long as the short one's.
    const auto shortBytes = std::filesystem::file_size(shortSound);
    const auto longBytes = std::filesystem::file_size(longSound);
    std::filesystem::remove(shortSound);
    std::filesystem::remove(longSound);
    EXPECT_GT(longBytes, shortBytes * 4);
    ASSERT_GT(shortRun.peakRssKb, 0);
    EXPECT_LE(longRun.peakRssKb, shortRun.peakRssKb + kNoiseKb)
        << "300 battles: " << shortRun.peakRssKb << " KB, 3000 battles: " << longRun.peakRssKb << " KB";
}

// Lines of a thousand characters at the first shot's prompt: each is typed, overflows the line
// and is asked again. Ten times as many of them take no more memory.
TEST(LongRun, AKeysFileTenTimesAsLongIsReadAsTheGameGoes) {
    const auto keys = [](int lines) {
        return [lines](std::ostream& out) {
            out << test_support::kSteadyStart;
            const std::string line = std::string(1000, 'x') + "\n";
            for (int i = 0; i < lines; ++i) {
                out << line;
            }
        };
    };
    const RunResult shortRun = runOn("short", keys(1000));
    const RunResult longRun = runOn("long", keys(10000));
    ASSERT_EQ(shortRun.status, 0);
    ASSERT_EQ(longRun.status, 0);
    ASSERT_GT(shortRun.peakRssKb, 0);
    EXPECT_LE(longRun.peakRssKb, shortRun.peakRssKb + kNoiseKb)
        << "1 MB of keys: " << shortRun.peakRssKb << " KB, 10 MB of keys: " << longRun.peakRssKb << " KB";
}

}  // namespace

// A game record replays as it is read: a record that goes on for three megabytes of lines after
// its game has ended takes no more memory than the game alone, checked to its end all the same.
TEST(LongRun, ARecordIsReplayedInTheMemoryOfItsGame) {
    const auto replay = [](int linesAfter) {
        const std::filesystem::path record = scratch(std::to_string(linesAfter) + ".rec");
        {
            std::ofstream out(record, std::ios::binary);
            out << "shellduel-record 1\ntime 12:00:07\n0 1\n0 \n0 N\n";
            for (int battle = 0; battle < 100; ++battle) {
                out << "0 90,1\n" << (battle + 1 < 100 ? "0 \n" : "0 N\n");
            }
            for (int i = 0; i < linesAfter; ++i) {
                out << "0 \n";
            }
        }
        const test_support::ProgramExit exit =
            test_support::runProgram("--headless --replay " + quoted(record));
        std::filesystem::remove(record);
        return exit;
    };
    const test_support::ProgramExit game = replay(0);
    const test_support::ProgramExit longer = replay(1'000'000);
    ASSERT_EQ(game.status, 0);
    ASSERT_EQ(longer.status, 0);
    ASSERT_GT(game.peakRssKb, 0);
    EXPECT_LE(longer.peakRssKb, game.peakRssKb + kNoiseKb)
        << "the game: " << game.peakRssKb << " KB, with 3 MB more: " << longer.peakRssKb << " KB";
}
