// Start-up: the adapter test, the seed, the instructions, the three questions and what they set.
#include "game/start_up.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "game_rig.h"
#include "machine/random.h"
#include "machine/screen.h"
#include "machine/scripted_host.h"
#include "support/shared_figures.h"

namespace {

using game_test::makeRig;
using game_test::padded;
using game_test::rowText;

// Runs game::startUp in a headless machine from typed lines, with the clock fixed so that the seed
// is known, and then looks at what it left behind: screen, options, battle state, music settings,
// speaker queue and random generator. The answers come in the order background, Return at the
// pause, wind, difficulty, so 1, empty, Y, 5 is a full script for varying wind. Cutting a script
// short leaves the screen at the question that got no answer. A crater stamp 13 pixels wide serves
// as proof that the later steps were reached; width 0 means start-up stopped before them.
machine::MachineSettings at(const std::string& time) {
    machine::MachineSettings settings;
    settings.fixedTime = time;
    return settings;
}

using test_support::kSteadyStart;

TEST(AdapterTest, OnlyBothBitsFourAndFiveMeanMonochrome) {
    // Bits 4 and 5 together make the mask 0x30. 0x0010 and 0x0020 set one of them and 0xFFEF
    // clears only bit 4, so a test for either bit alone would fail here; 0x0031 shows that other
    // bits do not matter.
    struct Case {
        std::uint16_t word;
        bool monochrome;
    };
    const std::array<Case, 7> cases = {{
        {0x0000, false},
        {0x0010, false},
        {0x0020, false},
        {0x0030, true},
        {0xFFCF, false},  // every other bit set
        {0xFFEF, false},
        {0x0031, true},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(game::monochromeAdapterActive(c.word), c.monochrome) << std::hex << c.word;
    }
}

// The same script carries other tests to the end of start-up, yet here background colour and
// crater stamp must still have their initial values: the refusal comes before an answer is used.
TEST(StartUpTest, MonochromeAdapterIsRefusedOnTheWideTextScreenAndNothingElseRuns) {
    machine::MachineSettings settings = at("10:20:37");
    settings.monochromeAdapter = true;
    auto rig = makeRig(kSteadyStart, settings);
    machine::runToEnd(rig->machine, rig->host,
                      game::startUp(rig->machine, rig->options, rig->state, rig->music));

    EXPECT_FALSE(rig->machine.running());
    const machine::Screen& screen = rig->machine.screen;
    ASSERT_EQ(screen.mode(), machine::ScreenMode::text80);
    const std::array<std::string_view, 4> refusal = {
        "HOLD IT!",
        "YOU'RE NOT USING THE COLOR/GRAPHICS MONITOR ADAPTER!",
        "THIS PROGRAM USES GRAPHICS AND REQUIRES THAT ADAPTER.",
        "SORRY,BUT THIS PROGRAM WILL NOT CONTINUE.",
    };
    for (int row = 1; row <= machine::kTextRows; ++row) {
        // Row 3 maps to refusal[0] and row 6 to refusal[3]; the remaining rows must be blank over
        // all 80 columns.
        const bool refusalRow = row >= 3 && row <= 6;
        const std::string_view expected = refusalRow ? refusal[static_cast<std::size_t>(row - 3)] : "";
        EXPECT_EQ(rowText(screen, row), padded(expected, 80)) << "row " << row;
    }
    EXPECT_EQ(rig->machine.bios.keyboardFlags(), 0) << "the keyboard is left alone";
    EXPECT_TRUE(rig->machine.speaker.entries().empty()) << "no tune";
    EXPECT_EQ(rig->options.backgroundColour, 0.0F);
    EXPECT_EQ(rig->state.craterStamp.width, 0);
}

TEST(StartUpTest, InstructionsStandLineByLineAboveThePausePrompt) {
    auto rig = makeRig("1\n", at("10:20:37"));  // the keys run out at the pause
    machine::runToEnd(rig->machine, rig->host,
                      game::startUp(rig->machine, rig->options, rig->state, rig->music));

    const std::array<std::string_view, 21> instructions = {
        "              SHELLDUEL",
        " To shoot shells input ANGLE,VELOCITY ",
        " an example is  70,100",
        "",
        " Wind can vary both in direction and in",
        " strength if you choose this option",
        "",
        " Each gun company starts with 100 men.",
        " After each shot there is a deserter",
        " on each side.  Near misses can cause",
        " casualties, dependent on distance and",
        " # of men remaining. A near miss which",
        " would bring a gun company to less than",
        " 10 men is treated as a direct hit. A",
        " running total of base strength is",
        " maintained between battles for each ",
        " side. Misses leaves craters; therefore",
        " shots can be used to lower a large",
        " mountain!",
        " If desertion brings your gun company",
        " to less than 5 men, your gun misfires",
    };
    const machine::Screen& screen = rig->machine.screen;
    ASSERT_EQ(screen.mode(), machine::ScreenMode::text40);
    // Index 0 is text row 1, so the 21 lines fill rows 1 to 21 and the prompt comes on row 22.
    // Padding to 40 columns makes leftovers to the right of a line fail too.
    for (std::size_t line = 0; line < instructions.size(); ++line) {
        EXPECT_EQ(rowText(screen, static_cast<int>(line) + 1), padded(instructions[line], 40))
            << "line " << line + 1;
    }
    const std::string_view prompt = " (PRESS RETURN TO CONTINUE)";
    EXPECT_EQ(rowText(screen, 22).substr(0, prompt.size()), prompt);
    EXPECT_EQ(rig->options.backgroundColour, 1.0F);
    EXPECT_EQ(rig->machine.bios.keyboardFlags(), test_support::kCapsAndNumLock);
}

TEST(StartUpTest, BackgroundQuestionStandsOnTheClearedNarrowScreen) {
    auto rig = makeRig("", at("10:20:37"));
    machine::runToEnd(rig->machine, rig->host,
                      game::startUp(rig->machine, rig->options, rig->state, rig->music));
    const machine::Screen& screen = rig->machine.screen;
    EXPECT_EQ(screen.mode(), machine::ScreenMode::text40);
    const std::string_view prompt = "A 0=MONOCROME  1=COLOR";
    EXPECT_EQ(rowText(screen, 1).substr(0, prompt.size()), prompt);
    EXPECT_EQ(rowText(screen, 2), padded("", 40));
}

TEST(StartUpTest, WindQuestionStandsOnRowTwo) {
    // The 1 answers the background, the empty line ends the pause, and then the keys run out at
    // the wind question.
    auto rig = makeRig("1\n\n", at("10:20:37"));
    machine::runToEnd(rig->machine, rig->host,
                      game::startUp(rig->machine, rig->options, rig->state, rig->music));
    const machine::Screen& screen = rig->machine.screen;
    const std::string_view prompt = "TYPE Y IF YOU WANT VARYING WIND";
    EXPECT_EQ(rowText(screen, 1), padded("", 40));
    EXPECT_EQ(rowText(screen, 2).substr(0, prompt.size()), prompt);
}

TEST(StartUpTest, OnlyAnUpperCaseYFirstMakesTheWindVary) {
    struct Case {
        std::string answer;
        bool varies;
    };
    const std::array<Case, 6> cases = {{
        {"Y", true},
        {"YES", true},
        {"Y NOT", true},
        {"y", true},  // start-up has turned Caps Lock on: the y key types Y
        {"", false},
        {"N", false},
    }};
    for (const Case& c : cases) {
        // The 5 stands in each script but may reach windSpread only when the wind varies;
        // otherwise the spread has to stay 0.
        auto rig = makeRig("1\n\n" + c.answer + "\n5\n", at("10:20:37"));
        machine::runToEnd(rig->machine, rig->host,
                          game::startUp(rig->machine, rig->options, rig->state, rig->music));
        EXPECT_TRUE(rig->machine.running()) << c.answer;
        EXPECT_EQ(rig->options.windVaries, c.varies) << c.answer;
        EXPECT_EQ(rig->options.windSpread, c.varies ? 5.0F : 0.0F) << c.answer;
    }
}

TEST(StartUpTest, ALowerCaseYKeepsTheWindSteady) {
    // Shift under Caps Lock, or Caps Lock switched off, types a lower-case y.
    for (const bool capsLockPressed : {false, true}) {
        // Single key presses are used here to reach a lower-case y, because start-up has turned
        // Caps Lock on. Pressing Caps Lock turns it off again before the y; in the other pass
        // Shift reverses it for that one letter.
        machine::testing::ScriptedHost host;
        host.line("1").enter();
        if (capsLockPressed) {
            host.press(machine::Key::Kind::capsLock).letter('y');
        } else {
            host.letter('y', true);
        }
        host.enter().line("5");
        machine::Machine machine(at("10:20:37"));
        state::GameOptions options;
        state::BattleState state;
        effects::MusicState music;
        machine::runToEnd(machine, host, game::startUp(machine, options, state, music));
        EXPECT_TRUE(machine.running()) << capsLockPressed;
        EXPECT_FALSE(options.windVaries) << capsLockPressed;
        EXPECT_EQ(options.windSpread, 0.0F) << capsLockPressed;
    }
}

TEST(StartUpTest, DifficultyIsAskedOnTheGraphicsScreenInTheChosenBackground) {
    auto rig = makeRig("1\n\nY\n", at("10:20:37"));  // the keys run out at the difficulty
    machine::runToEnd(rig->machine, rig->host,
                      game::startUp(rig->machine, rig->options, rig->state, rig->music));
    const machine::Screen& screen = rig->machine.screen;
    ASSERT_EQ(screen.mode(), machine::ScreenMode::graphics);
    // Colour 0 is the background on this screen, so it has to carry the 1 typed at the first
    // question.
    EXPECT_EQ(screen.colours()[0], machine::cgaColour(1));
    EXPECT_EQ(rowText(screen, 1), padded("LEVEL OF DIFFICULTY", 40));
    const std::string_view prompt = "     1=EASY,20=DIFFICULT";
    EXPECT_EQ(rowText(screen, 2).substr(0, prompt.size()), prompt);
    EXPECT_TRUE(rig->options.windVaries);
}

TEST(StartUpTest, DifficultyFromOneToTwentyIsKeptAsTyped) {
    struct Case {
        std::string typed;
        float spread;
    };
    const std::array<Case, 3> cases = {{{"1", 1.0F}, {"20", 20.0F}, {"7.5", 7.5F}}};
    for (const Case& c : cases) {
        auto rig = makeRig("1\n\nY\n" + c.typed + "\n", at("10:20:37"));
        machine::runToEnd(rig->machine, rig->host,
                          game::startUp(rig->machine, rig->options, rig->state, rig->music));
        EXPECT_TRUE(rig->machine.running()) << c.typed;
        EXPECT_EQ(rig->options.windSpread, c.spread) << c.typed;
        EXPECT_EQ(rig->state.craterStamp.width, 13) << c.typed << ": start-up went on to its end";
    }
}

TEST(StartUpTest, DifficultyOutsideOneToTwentyIsAskedAgainBelowTheFirstQuestion) {
    // 0.99 and 20.01 lie just outside the range and would pass if the number were rounded before
    // the check.
    for (const std::string typed : {"0", "0.99", "20.01", "21", "-3"}) {
        auto rig = makeRig("1\n\nY\n" + typed + "\n", at("10:20:37"));
        machine::runToEnd(rig->machine, rig->host,
                          game::startUp(rig->machine, rig->options, rig->state, rig->music));
        const machine::Screen& screen = rig->machine.screen;
        EXPECT_EQ(rowText(screen, 1), padded("LEVEL OF DIFFICULTY", 40)) << typed;
        // The first question takes rows 1 and 2; its repeat starts on row 3, with the screen not
        // cleared in between.
        EXPECT_EQ(rowText(screen, 3), padded("LEVEL OF DIFFICULTY", 40)) << typed;
        EXPECT_EQ(rig->state.craterStamp.width, 0) << typed << ": start-up waits for a usable level";

        // A second rig types 12 after the refused level: the spread must be that 12, with nothing
        // of the first number left.
        auto retried = makeRig("1\n\nY\n" + typed + "\n12\n", at("10:20:37"));
        machine::runToEnd(retried->machine, retried->host,
                          game::startUp(retried->machine, retried->options, retried->state, retried->music));
        EXPECT_EQ(retried->options.windSpread, 12.0F) << typed;
        EXPECT_TRUE(retried->machine.running()) << typed;
    }
}

// The generator as start-up should leave it: seeded with `seed`, one number drawn.
float nextDrawAfterSeed(int seed, float& firstDraw) {
    // Works out the expected values on a generator of its own. The first draw is the one start-up
    // uses to pick the shooter; the second, returned, is what the machine's generator should give
    // next.
    machine::Random reference;
    reference.seedRandom(game::generatorSeed(seed));
    firstDraw = reference.randomUnit();
    return reference.randomUnit();
}

TEST(StartUpTest, SeedIsTheSumOfTheSecondsDigitsAndPicksTheFirstShooter) {
    std::set<float> sequences;
    for (int seconds = 0; seconds < 60; ++seconds) {
        // Seconds are written with two digits, 7 as 07. Hour and minute hold digits other than 0,
        // so counting them in would change the seed.
        const std::string time = "23:59:" + std::to_string(seconds / 10) + std::to_string(seconds % 10);
        auto rig = makeRig(kSteadyStart, at(time));
        machine::runToEnd(rig->machine, rig->host,
                          game::startUp(rig->machine, rig->options, rig->state, rig->music));
        ASSERT_TRUE(rig->machine.running()) << time;

        // 37 gives 3 + 7 = 10; the largest sum, from 59, is 14.
        const int seed = seconds / 10 + seconds % 10;
        EXPECT_EQ(game::seedFromTime(time), seed) << time;
        float firstDraw = 0.0F;
        const float expectedNext = nextDrawAfterSeed(seed, firstDraw);
        // Matching the reference's second draw shows that start-up drew exactly once after
        // seeding: with no draw the first number would come now, with two the third.
        EXPECT_EQ(rig->machine.random.randomUnit(), expectedNext) << time << ": seeded once, drawn once";
        // A draw of 0.375 gives 37.5, floored to 37, which is odd, so left; 0.425 is floored to
        // 42, which is even, so right.
        const int whole = static_cast<int>(std::floor(100.0F * firstDraw));
        EXPECT_EQ(rig->state.shooter, whole % 2 == 0 ? state::SideId::right : state::SideId::left) << time;
        sequences.insert(expectedNext);
    }
    EXPECT_EQ(sequences.size(), 15U) << "one sequence for each digit sum 0..14";
}

TEST(StartUpTest, TheLeftSideOpensTheFirstBattleInHalfOfTheSixtySeconds) {
    // The right side as the shooter at start-up: the first turn's switch hands the left side the
    // first shot.
    int leftOpens = 0;
    // Counts clock times, not seeds, because the digit sums are not equally frequent: 0 comes only
    // from second 00 and 14 only from 59, while 5 comes from six of them, 05, 14, 23, 32, 41 and
    // 50. The 30 therefore depends on which shooter the generator gives for each seed.
    for (int seconds = 0; seconds < 60; ++seconds) {
        const std::string time = "12:34:" + std::to_string(seconds / 10) + std::to_string(seconds % 10);
        auto rig = makeRig(kSteadyStart, at(time));
        machine::runToEnd(rig->machine, rig->host,
                          game::startUp(rig->machine, rig->options, rig->state, rig->music));
        ASSERT_TRUE(rig->machine.running()) << time;
        leftOpens += rig->state.shooter == state::SideId::right ? 1 : 0;
    }
    EXPECT_EQ(leftOpens, 30);
}

TEST(StartUpTest, SecondsWithTheSameDigitSumStartTheSameRun) {
    // A negative value marks that no draw has been kept yet. The first pass stores its draw and
    // shooter, and the later ones are compared with them.
    float reference = -1.0F;
    state::SideId referenceShooter = state::SideId::left;
    // All six add up to 7, and they are the only seconds below 60 that do.
    for (const std::string seconds : {"07", "16", "25", "34", "43", "52"}) {
        auto rig = makeRig(kSteadyStart, at("08:15:" + seconds));
        machine::runToEnd(rig->machine, rig->host,
                          game::startUp(rig->machine, rig->options, rig->state, rig->music));
        const float next = rig->machine.random.randomUnit();
        if (reference < 0.0F) {
            reference = next;
            referenceShooter = rig->state.shooter;
        }
        EXPECT_EQ(next, reference) << seconds;
        EXPECT_EQ(rig->state.shooter, referenceShooter) << seconds;
    }
}

TEST(StartUpTest, CraterStampIsThirteenSquarePixelsOfColourThreeAndTheScreenIsLeftBlank) {
    auto rig = makeRig(kSteadyStart, at("10:20:37"));
    machine::runToEnd(rig->machine, rig->host,
                      game::startUp(rig->machine, rig->options, rig->state, rig->music));
    const machine::Image& stamp = rig->state.craterStamp;
    ASSERT_EQ(stamp.width, 13);
    ASSERT_EQ(stamp.height, 13);
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 13; ++x) {
            EXPECT_EQ(stamp.at(x, y), 3) << x << "," << y;
        }
    }
    const machine::Screen& screen = rig->machine.screen;
    EXPECT_EQ(screen.mode(), machine::ScreenMode::graphics);
    // Counting colour 0 over the full width and height means that neither the stamp nor the text
    // of the questions is left on the screen.
    EXPECT_EQ(game_test::countPixels(screen, 0), machine::kGraphicsWidth * machine::kScreenHeight);
}

// Looks at both results of the tunes: the notes waiting in the speaker, and the settings in the
// music state, which the caller owns and start-up changes in place.
TEST(StartUpTest, OpeningTunesAreQueuedInOrderAndLeaveTheirSettings) {
    auto rig = makeRig(kSteadyStart, at("10:20:37"));
    machine::runToEnd(rig->machine, rig->host,
                      game::startUp(rig->machine, rig->options, rig->state, rig->music));
    // 16 + 12 + 7 notes and pauses; no sound device, so nothing has been played yet.
    EXPECT_EQ(rig->machine.speaker.entries().size(), 35U);
    // The last tune ends on a whole note in octave 2 at tempo 230, staccato, in the background.
    EXPECT_EQ(rig->music.octave, 2);
    EXPECT_EQ(rig->music.tempo, 230.0F);
    EXPECT_EQ(rig->music.noteLength, 1);
    EXPECT_EQ(rig->music.articulation, effects::Articulation::staccato);
    EXPECT_TRUE(rig->music.background);
}

// Any typed background is kept as typed; the screen shows the low four bits of its rounding,
// and a number too large for the rounding is held at the largest whole number.
TEST(StartUpTest, AbsurdBackgroundsAreKeptAndShownAsTheAdapterWould) {
    // The stored option is kept, the palette number on the screen is shown. 2.6 is stored as it is
    // but rounds to 3; 16 is 10000 in binary, so its low four bits are 0; -5 ends in 1011, which
    // is 11; 1E30 is held at the largest whole number, whose low bits are all ones, so 15.
    struct Case {
        std::string typed;
        float kept;
        int shown;
    };
    const std::array<Case, 7> cases = {{
        {"0", 0.0F, 0},
        {"1", 1.0F, 1},
        {"15", 15.0F, 15},
        {"16", 16.0F, 0},
        {"2.6", 2.6F, 3},
        {"-5", -5.0F, 11},
        {"1E30", 1e30F, 15},
    }};
    for (const Case& c : cases) {
        auto rig = makeRig(c.typed + "\n\nY\n3\n", at("10:20:37"));
        machine::runToEnd(rig->machine, rig->host,
                          game::startUp(rig->machine, rig->options, rig->state, rig->music));
        EXPECT_TRUE(rig->machine.running()) << c.typed;
        EXPECT_EQ(rig->options.backgroundColour, c.kept) << c.typed;
        EXPECT_EQ(rig->options.windSpread, 3.0F) << c.typed << ": the questions go on";
        EXPECT_EQ(rig->machine.screen.colours()[0], machine::cgaColour(c.shown)) << c.typed;
        EXPECT_EQ(rig->state.craterStamp.width, 13) << c.typed;
    }
}

}  // namespace
