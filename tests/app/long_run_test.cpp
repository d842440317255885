// A headless run of a thousand battles: it finishes, every battle is logged, and its memory is
// that of a short run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// Plays `battles` one-turn battles headless and reads back what the run left.
RunResult playBattles(int battles) {
    const std::string tag = std::to_string(battles);
    const std::filesystem::path keysFile = scratch(tag + ".keys");
    const std::filesystem::path logFile = scratch(tag + ".jsonl");
    std::ofstream(keysFile, std::ios::binary) << keysOfBattles(battles);

    const test_support::ProgramExit exit = test_support::runProgram(
        "--headless --keys " + quoted(keysFile) + " --time 12:00:07 --log " + quoted(logFile));
    RunResult result;
    result.status = exit.status;
    result.peakRssKb = exit.peakRssKb;
    result.logLines = test_support::readLines(logFile);
    return result;
}

int linesWith(const std::vector<std::string>& lines, const std::string& text) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(LongRun, AThousandBattlesAreAllPlayedAndTheMemoryStaysThatOfAHundred) {
    constexpr int kBattles = 1000;
    const RunResult shortRun = playBattles(kBattles / 10);
    const RunResult longRun = playBattles(kBattles);

    ASSERT_EQ(shortRun.status, 0);
    ASSERT_EQ(longRun.status, 0);
    EXPECT_EQ(linesWith(longRun.logLines, R"("event":"battle")"), kBattles);
    EXPECT_EQ(linesWith(longRun.logLines, R"("event":"turn")"), kBattles);
    EXPECT_EQ(linesWith(longRun.logLines, R"("outcome":"ownGunHit")"), kBattles);
    EXPECT_EQ(linesWith(longRun.logLines, R"("event":"end")"), kBattles);
    ASSERT_FALSE(longRun.logLines.empty());
    EXPECT_NE(longRun.logLines.back().find(R"("event":"end")"), std::string::npos);

    // Nine hundred battles more may not cost more than the noise of one process's resident
    // memory; a kilobyte kept per battle would already show. Under the sanitizers the allocator's
    // own bookkeeping wanders by several hundred kilobytes from run to run, so only a larger
    // growth counts there; their leak checker watches the rest.
#ifdef SHELLDUEL_SANITIZED
    constexpr long kNoiseKb = 4096;
#else
    constexpr long kNoiseKb = 600;
#endif
    ASSERT_GT(shortRun.peakRssKb, 0);
    EXPECT_LE(longRun.peakRssKb, shortRun.peakRssKb + kNoiseKb)
        << "100 battles: " << shortRun.peakRssKb << " KB, 1000 battles: " << longRun.peakRssKb << " KB";
}

}  // namespace
