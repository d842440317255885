// Whole games played headless by the program from keys files, checked through what they leave:
// the game log against the rules of a battle, the text on the screen and the final picture.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "log_reading.h"
#include "machine/screen.h"
#include "support/program_run.h"

namespace {

using game_test::events;
using game_test::field;
using game_test::items;
using test_support::readLines;

// Plays games by running the program with a keys file and a fixed time, then judges them by the
// log, the text dump and the screenshot it wrote. `playGame` collects these into a `GameRun`,
// `onlyBattle` picks out the lines of a single battle, and `reckonBattle` works the battle out
// again from its turns to compare with the logged result. The screen checks then use the reckoned
// casualties and the picture's colours. Each keys file belongs to the time passed with it, since
// the time seeds the generator, so the two must be changed together.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    // A pixel counts only when all three of its bytes match.
    int count(const machine::Rgb& colour) const {
        int n = 0;
        // Testing `i + 2 < rgb.size()` rather than subtracting from the size lets an empty picture
        // give 0 without wrapping round.
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
            n += rgb[i] == colour.r && rgb[i + 1] == colour.g && rgb[i + 2] == colour.b ? 1 : 0;
        }
        return n;
    }
};

// A file that can't be read gives a picture of width 0 with no pixels, which the callers' size
// checks then report.
Picture readPicture(const std::string& path) {
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return picture;
    }
    // The format has to be set before the buffer is sized, because `PNG_IMAGE_SIZE` depends on it:
    // at three bytes a pixel, 320 by 200 needs 192000 bytes.
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 makes libpng pack the rows without gaps, and later pixel lookups rely on
    // that.
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
        picture.rgb.clear();
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

// All that is kept of a run, since its files are gone when `playGame` returns. The status starts
// at -1 so that an unset one can't pass for success.
struct GameRun {
    int status = -1;
    std::vector<std::string> log;
    std::vector<std::string> dump;
    Picture picture;
};

GameRun playGame(const std::string& keysFile, const std::string& time) {
    // One scratch name serves the log, the text dump and the screenshot, which differ only in
    // their suffix.
    const std::string base = test_support::scratch("game").string();
    const std::filesystem::path keys = std::filesystem::path(SHELLDUEL_GAME_DATA) / keysFile;
    GameRun run;
    run.status = test_support::run("--headless --keys " + test_support::quoted(keys) + " --time " + time +
                                   " --log " + base + ".jsonl --text-dump " + base + ".txt --screenshot " +
                                   base + ".png >/dev/null 2>&1");
    run.log = readLines(base + ".jsonl");
    run.dump = readLines(base + ".txt");
    run.picture = readPicture(base + ".png");
    // The files can go now because their contents have been read into `run`.
    for (const char* suffix : {".jsonl", ".txt", ".png"}) {
        std::remove((base + suffix).c_str());
    }
    return run;
}

// Text that does not start with a number, such as "<missing>" from `field`, gives 0.
float number(const std::string& text) {
    return std::strtof(text.c_str(), nullptr);
}

std::array<float, 2> pair(const std::string& array) {
    const std::vector<std::string> values = items(array);
    // `at` throws when there are fewer than two values, so a missing field ends the test instead
    // of being read as zeros.
    return {number(values.at(0)), number(values.at(1))};
}

// Sides are 1 and 2 in the log and 0 and 1 in the arrays. A side of 0 would wrap to a huge index,
// so it must not be passed.
std::size_t index(int side) {
    return static_cast<std::size_t>(side - 1);
}

// What a battle came to, worked out from its turns by the rules of the game.
struct Reckoning {
    // Outcomes keep the quotation marks they have in the log, which is why the comparisons include
    // them.
    std::string lastOutcome;
    int lastShooter = 0;
    int destroyedSide = 0;
    bool nearMissKill = false;
    int nearMisses = 0;
    std::array<float, 2> casualties{};
    int nextShooter = 0;  // `shooter` as the battle leaves it
};

// Follows one battle's turns from its battle line to its end line and checks every turn against
// the rules: desertion, alternating shooters, the misfire, where each outcome may happen, the
// losses of near misses and the tally.
Reckoning reckonBattle(const std::string& battleLine, const std::vector<std::string>& turns,
                       const std::string& endLine) {
    Reckoning result;
    const std::array<float, 2> gunX = pair(field(battleLine, "gunX"));
    // One man deserts before each shot is checked, so starting from 101 makes the first turn show
    // the full 100.
    std::array<float, 2> men = {101.0F, 101.0F};
    std::array<float, 2> casualties{};
    int shooter = 0;
    std::string heights = field(battleLine, "heights");
    for (std::size_t turn = 0; turn < turns.size(); ++turn) {
        const std::string& line = turns[turn];
        const int fired = std::stoi(field(line, "shooter"));
        if (turn > 0) {
            // Subtracting from 3 swaps 1 and 2. The first turn is exempt because no earlier
            // shooter is known.
            EXPECT_EQ(fired, 3 - shooter) << "turn " << turn + 1 << ": sides take turns";
        }
        shooter = fired;
        const int enemy = 3 - shooter;
        men[0] -= 1.0F;
        men[1] -= 1.0F;
        // Exact comparison works on these floats because desertions and losses are whole numbers.
        EXPECT_EQ(pair(field(line, "men")), men) << "turn " << turn + 1;

        const std::string outcome = field(line, "outcome");
        const float shellX = number(field(line, "shellX"));
        const std::string heightsAfter = field(line, "heights");
        const float shellY = number(field(line, "shellY"));
        // A crater lowers the ground unless the shell is off the field or too near the bottom.
        if (outcome == "\"groundHit\"" && shellX >= 6.0F && shellX <= 314.0F && shellY >= 9.0F) {
            EXPECT_NE(heightsAfter, heights) << "turn " << turn + 1 << ": a crater lowers the ground";
        } else {
            EXPECT_EQ(heightsAfter, heights) << "turn " << turn + 1 << ": the ground stays as it was";
        }
        // Heights are compared as logged text, so a change in a single column is enough to count.
        // Each turn is measured against the one before it, not against the start of the battle.
        heights = heightsAfter;
        // Five men already cause the misfire. With desertion alone that is turn 96, as 101 - 96 =
        // 5.
        if (men[index(shooter)] <= 5.0F) {
            EXPECT_EQ(field(line, "wind"), "1") << "turn " << turn + 1 << ": misfire";
            EXPECT_EQ(number(field(line, "launchSpeed")), 0.0F);
            EXPECT_EQ(outcome, "\"ownGunHit\"") << "turn " << turn + 1;
        }
        if (outcome == "\"ownGunHit\"") {
            EXPECT_LT(std::fabs(shellX - gunX[index(shooter)]), 1.0F);
        } else if (outcome == "\"enemyGunHit\"") {
            EXPECT_LT(std::fabs(shellX - gunX[index(enemy)]), 1.0F);
        } else if (outcome == "\"groundHit\"") {
            const float distance = std::fabs(shellX - gunX[index(enemy)]);
            if (distance <= 8.0F) {
                // The loss shrinks with distance and is rounded down: of 100 men, a miss 4 columns
                // away costs floor(100 / 8) = 12, and one 8 columns away costs floor(100 / 16) =
                // 6.
                const float loss = std::floor(men[index(enemy)] / (2.0F * distance));
                men[index(enemy)] -= loss;
                casualties[index(enemy)] += loss;
                ++result.nearMisses;
                // Fewer than ten survivors count as destroyed. Twelve men hit at distance 2 lose
                // 3, and the 9 left end the battle.
                result.nearMissKill = men[index(enemy)] < 10.0F;
            }
        } else {
            EXPECT_EQ(outcome, "\"leftScreen\"");
        }
        result.lastOutcome = outcome;
        const bool last = turn + 1 == turns.size();
        const bool battleOver =
            outcome == "\"ownGunHit\"" || outcome == "\"enemyGunHit\"" || result.nearMissKill;
        // Comparing both ways catches a battle that went on after a deciding turn as well as one
        // that stopped without it.
        EXPECT_EQ(battleOver, last) << "turn " << turn + 1 << ": only the last turn ends the battle";
    }
    result.lastShooter = shooter;
    // Only a hit on the shooter's own gun destroys the shooter's side. At least one turn is
    // needed: with none, `shooter` stays 0 and the side would come out as 3, outside the arrays,
    // so callers check the turns first.
    result.destroyedSide = result.lastOutcome == "\"ownGunHit\"" ? shooter : 3 - shooter;
    // The survivors of the destroyed side are added to its earlier losses: 3 lost and 9 left make
    // 12. Deserters are in neither figure.
    casualties[index(result.destroyedSide)] += men[index(result.destroyedSide)];
    result.casualties = casualties;
    EXPECT_EQ(pair(field(endLine, "casualties")), casualties);
    // This is read from the log and not worked out; each test compares it with the rule for its
    // own kind of ending.
    result.nextShooter = std::stoi(field(endLine, "shooter"));
    return result;
}

// The final screen of a game that ended on the replay question: the tally above the question.
void expectTallyAndQuestion(const GameRun& run, const std::array<float, 2>& casualties) {
    // Guards the two rows read below. A failure leaves only this function, and the calling test
    // goes on.
    ASSERT_GE(run.dump.size(), 2U);
    const std::string tally = " CASUALTIES   left= " + std::to_string(static_cast<int>(casualties[0])) +
                              "  right= " + std::to_string(static_cast<int>(casualties[1]));
    EXPECT_EQ(run.dump[0].substr(0, tally.size()), tally);
    EXPECT_EQ(run.dump[1].substr(0, 8), " AGAIN?N") << run.dump[1];
}

// The burst is the only colour-2 figure on the screen: 321 pixels when all of it is on the screen.
void expectOneWholeBurst(const GameRun& run, int background) {
    ASSERT_EQ(run.picture.width, 320);
    ASSERT_EQ(run.picture.height, 200);
    // The picture holds RGB values and not colour numbers, so a fresh screen with the same
    // background is used to look up what colour 2 looks like.
    machine::Screen screen;
    screen.setGraphicsMode();
    screen.setColours(background, 1);
    EXPECT_EQ(run.picture.count(screen.colours()[2]), 321);
}

struct OneBattle {
    std::string battle;
    std::vector<std::string> turns;
    std::string end;
};

OneBattle onlyBattle(const GameRun& run) {
    OneBattle result;
    const std::vector<std::string> battles = events(run.log, "battle");
    const std::vector<std::string> ends = events(run.log, "end");
    EXPECT_EQ(battles.size(), 1U);
    EXPECT_EQ(ends.size(), 1U);
    // The ASSERT macros can't be used in a function that returns a value, so a wrong count returns
    // an empty battle, and the callers' checks on the turns stop the test.
    if (battles.size() != 1U || ends.size() != 1U) {
        return result;
    }
    result.battle = battles[0];
    result.turns = events(run.log, "turn");
    result.end = ends[0];
    // With the battle line first and the end line last, no event lies outside the battle.
    EXPECT_EQ(run.log.front(), result.battle);
    EXPECT_EQ(run.log.back(), result.end);
    return result;
}

TEST(WholeGameTest, LongDesertionEndsInAMisfire) {
    const GameRun run = playGame("misfire.keys", "09:30:41");
    EXPECT_EQ(run.status, 0);
    const OneBattle battle = onlyBattle(run);
    ASSERT_EQ(battle.turns.size(), 96U) << "95 shots away, then five men are left and the gun misfires";
    const Reckoning reckoning = reckonBattle(battle.battle, battle.turns, battle.end);
    EXPECT_EQ(reckoning.lastOutcome, "\"ownGunHit\"");
    EXPECT_EQ(pair(field(battle.turns.back(), "men")), (std::array<float, 2>{5.0F, 5.0F}));
    EXPECT_EQ(reckoning.nearMisses, 0);
    // The misfiring side takes its five men as casualties and opens the next battle.
    std::array<float, 2> tally{};
    // The other side stays at 0: there were no near misses, and deserters are not casualties.
    tally[index(reckoning.lastShooter)] = 5.0F;
    EXPECT_EQ(reckoning.casualties, tally);
    // The shooter is switched before a turn is fired, so the logged value names the side that will
    // not open; 3 minus it is the opener.
    EXPECT_EQ(3 - reckoning.nextShooter, reckoning.lastShooter);
    expectTallyAndQuestion(run, tally);
    expectOneWholeBurst(run, 1);
}

TEST(WholeGameTest, ADirectHitOnTheFirstShotDestroysAFullCompany) {
    const GameRun run = playGame("direct_hit.keys", "14:05:00");
    EXPECT_EQ(run.status, 0);
    const OneBattle battle = onlyBattle(run);
    ASSERT_EQ(battle.turns.size(), 1U);
    const Reckoning reckoning = reckonBattle(battle.battle, battle.turns, battle.end);
    EXPECT_EQ(reckoning.lastOutcome, "\"enemyGunHit\"");
    std::array<float, 2> tally{};
    // The first turn's desertion takes the count from 101 to 100, so the whole company is lost at
    // once.
    tally[index(reckoning.destroyedSide)] = 100.0F;
    EXPECT_EQ(reckoning.casualties, tally);
    // The side that lost its gun opens the next battle.
    EXPECT_EQ(3 - reckoning.nextShooter, reckoning.destroyedSide);
    expectTallyAndQuestion(run, tally);
    expectOneWholeBurst(run, 0);
}

TEST(WholeGameTest, NearMissesWearACompanyDownUntilOneDestroysIt) {
    const GameRun run = playGame("near_miss_kill.keys", "20:47:00");
    EXPECT_EQ(run.status, 0);
    const OneBattle battle = onlyBattle(run);
    ASSERT_FALSE(battle.turns.empty());
    const Reckoning reckoning = reckonBattle(battle.battle, battle.turns, battle.end);
    // A near miss that kills is still logged as a ground hit, so the flag on the next line is what
    // tells it from an ordinary miss.
    EXPECT_EQ(reckoning.lastOutcome, "\"groundHit\"");
    EXPECT_TRUE(reckoning.nearMissKill);
    EXPECT_GE(reckoning.nearMisses, 2) << "earlier near misses that the company survived";
    // After a near-miss kill the side that fired the killing shot opens the next battle.
    EXPECT_EQ(reckoning.nextShooter, reckoning.destroyedSide);
    EXPECT_EQ(3 - reckoning.nextShooter, reckoning.lastShooter);
    // The winner ends with no losses, so every near miss in this game fell on the side that was
    // destroyed.
    EXPECT_EQ(reckoning.casualties[index(reckoning.lastShooter)], 0.0F);
    expectTallyAndQuestion(run, reckoning.casualties);
    expectOneWholeBurst(run, 1);
}

TEST(WholeGameTest, AShellComingDownDeepInTheGroundLeavesTheColumnsShowingTheirHeights) {
    // Side 2 fires -60,400: the shell comes down at about (229.89, 50.84), some 20 rows below the
    // surface, so its hole is stamped deep inside the ground.
    const GameRun run = playGame("deep_landing.keys", "12:00:08");
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> battles = events(run.log, "battle");
    const std::vector<std::string> turns = events(run.log, "turn");
    ASSERT_EQ(battles.size(), 1U);
    ASSERT_EQ(turns.size(), 1U);
    ASSERT_EQ(field(turns[0], "outcome"), "\"groundHit\"");
    const float x = number(field(turns[0], "shellX"));
    const float y = number(field(turns[0], "shellY"));
    // The landing point is pinned first, because the columns and depth checked below make sense
    // only for this shot.
    EXPECT_NEAR(x, 229.89F, 0.01F);
    EXPECT_NEAR(y, 50.84F, 0.01F);
    const std::vector<std::string> before = items(field(battles[0], "heights"));
    const std::vector<std::string> after = items(field(turns[0], "heights"));
    ASSERT_EQ(after.size(), 320U);
    // Logged columns count from 1, so column 230 is item 229 of the list.
    auto height = [](const std::vector<std::string>& heights, int column) {
        return number(heights.at(static_cast<std::size_t>(column - 1)));
    };
    EXPECT_GT(height(before, 230) - y, 15.0F) << "a deep landing";

    ASSERT_EQ(run.picture.width, 320);
    ASSERT_EQ(run.picture.height, 200);
    machine::Screen screen;
    screen.setGraphicsMode();
    screen.setColours(0, 1);
    const machine::Rgb sky = screen.colours()[0];
    const machine::Rgb ground = screen.colours()[1];
    auto pixel = [&](int column, int row) {
        // Rows are stored one after another from the top, three bytes to a pixel: column 230 in
        // row 60 starts at (60 * 320 + 230) * 3 = 58290.
        const std::size_t at = (static_cast<std::size_t>(row) * 320 + static_cast<std::size_t>(column)) * 3;
        return machine::Rgb{run.picture.rgb[at], run.picture.rgb[at + 1], run.picture.rgb[at + 2]};
    };
    auto surfaceRow = [&](int column) {
        // Heights are measured up from the bottom and rows down from the top, so a height of 70.8
        // puts the surface on row 129.
        return static_cast<int>(std::lround(200.0F - height(after, column)));
    };
    // Every column the stamp or the lowering touched: ground from its surface row to the bottom,
    // sky from the highest ground the field can have (row 60) down to the surface rows of the
    // column and its neighbours (between them lie the outline's steps).
    const int first = static_cast<int>(std::lround(x - 6.0F));
    // 229.89 - 6 rounds to 224, so the loop covers columns 224 to 236, the 13 columns of the
    // stamp's width.
    for (int c = first; c <= first + 12; ++c) {
        const int own = surfaceRow(c);
        // The smallest row number is the highest ground. Rows between `top` and `own` are left
        // unchecked, since the outline may be drawn there.
        const int top = std::min({own, surfaceRow(c - 1), surfaceRow(c + 1)});
        for (int row = 60; row < top; ++row) {
            EXPECT_EQ(pixel(c, row), sky) << "column " << c << ", row " << row << ", surface row " << own;
        }
        for (int row = own; row < 200; ++row) {
            EXPECT_EQ(pixel(c, row), ground) << "column " << c << ", row " << row << ", surface row " << own;
        }
    }
}

TEST(WholeGameTest, AMonochromeAdapterIsRefusedWithItsFourLinesOnStandardError) {
    const std::string base = test_support::scratch("refusal").string();
    const std::filesystem::path keys = std::filesystem::path(SHELLDUEL_GAME_DATA) / "direct_hit.keys";
    // Any status but -1 is accepted, so the test does not fix which exit code a refusal gives.
    // Standard error goes to a file of its own, apart from the discarded standard output.
    ASSERT_NE(test_support::run("--headless --monochrome --keys " + test_support::quoted(keys) + " --log " +
                                base + ".jsonl 2>" + base + ".err >/dev/null"),
              -1);
    const std::vector<std::string> errors = readLines(base + ".err");
    const std::vector<std::string> log = readLines(base + ".jsonl");
    std::remove((base + ".err").c_str());
    std::remove((base + ".jsonl").c_str());
    const std::vector<std::string> refusal = {
        "HOLD IT!",
        "YOU'RE NOT USING THE COLOR/GRAPHICS MONITOR ADAPTER!",
        "THIS PROGRAM USES GRAPHICS AND REQUIRES THAT ADAPTER.",
        "SORRY,BUT THIS PROGRAM WILL NOT CONTINUE.",
    };
    // Whole lists are compared, so an extra line on standard error fails as surely as a missing
    // one.
    EXPECT_EQ(errors, refusal);
    EXPECT_TRUE(log.empty()) << "no battle was fought";
}

}  // namespace
