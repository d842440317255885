// The music macro player: the four tunes as queued, settings carried over, pitches, odd text.
#include "effects/music.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "sound_entries.h"
#include "support/shared_figures.h"

namespace {

using effects::Articulation;
using effects::MusicState;
using effects::playMacro;
using effects_test::drain;
using effects_test::expectEntries;
using effects_test::totalSeconds;
using machine::SoundEntry;

// Plays macro texts into a speaker with playMacro, empties the queue with drain and compares the
// entries with expected pitches and durations. MusicState carries octave, tempo, note length,
// articulation and the background flag from one call to the next, so the tune tests must play the
// tunes in game order on one MusicState. The macro tests start from a fresh MusicState instead and
// cover single commands, clamping and text that is passed over.
constexpr float kC2 = 130.81F;
// The digit in these names is the octave set by the macro's O command: O1F queues 87.31 Hz and O2C
// queues 130.81 Hz.
constexpr float kF1 = 87.31F;
constexpr float kF2 = 174.61F;
constexpr float kA2 = 220.00F;
constexpr float kC3 = 261.63F;

// At tempo 230: a whole note 1.0435 s; staccato notes sound 3/4 of their length.
const SoundEntry kWholeC2{kC2, 0.7826, 0.2609};
// A half note lasts 1.0435 / 2 = 0.5217 s, of which 3/4, 0.3913 s, sounds and 0.1304 s is silent.
// The other staccato entries are worked out the same way.
const SoundEntry kHalfF2{kF2, 0.3913, 0.1304};
const SoundEntry kThirdC2{kC2, 0.2609, 0.0870};
const SoundEntry kQuarterF2{kF2, 0.1957, 0.0652};
const SoundEntry kQuarterC2{kC2, 0.1957, 0.0652};
const SoundEntry kQuarterA2{kA2, 0.1957, 0.0652};
// A length need not be a power of two: a fifth of a whole note is 1.0435 / 5 = 0.2087 s, split
// into 0.1565 s and 0.0522 s.
const SoundEntry kFifthF2{kF2, 0.1565, 0.0522};
const SoundEntry kSixteenthF1{kF1, 0.0489, 0.0163};
const SoundEntry kPause16{0.0F, 0.0, 0.0652};
// A pause has frequency zero and puts its whole length into the silent part, here 1.0435 / 14 =
// 0.0745 s. Articulation does not divide it.
const SoundEntry kPause14{0.0F, 0.0, 0.0745};

// The entries are compared one by one within a tolerance. The separate total catches small errors
// that each pass that check but add up over a tune.
struct TuneCase {
    const char* name;
    std::string_view text;
    std::vector<SoundEntry> entries;
    double totalSeconds;
};

// In the order the game queues them in a run with one battle won, then another.
const std::vector<TuneCase> kRun = {
    {"openingTune1",
     effects::openingTune1,
     {
         {kC2, 0.3043, 0.0435},  // the only note of the run played normally: 7/8 of a third
         kFifthF2,
         {0.0F, 0.0, 0.1304},
         kFifthF2,
         kQuarterA2,
         kQuarterC2,
         kHalfF2,
         kQuarterC2,
         kFifthF2,
         {kA2, 0.1565, 0.0522},
         {kC3, 0.1957, 0.0652},
         kQuarterA2,
         kPause14,
         kQuarterF2,  // still a quarter note between the two pauses
         kPause14,
         kWholeC2,
     },
     4.5925},
    {"openingTune2",
     effects::openingTune2,
     {
         {0.0F, 0.0, 0.1739},
         kThirdC2,
         kQuarterF2,
         kQuarterF2,
         kQuarterF2,
         kQuarterF2,
         {0.0F, 0.0, 0.2609},
         kThirdC2,
         kQuarterF2,
         kQuarterF2,
         kQuarterF2,
         kQuarterF2,
     },
     3.2174},
    {"openingTune3",
     effects::openingTune3,
     {
         {0.0F, 0.0, 0.3478},
         {kC3, 0.2609, 0.0870},
         {kA2, 0.3913, 0.1304},
         kQuarterF2,
         kThirdC2,
         kThirdC2,
         {kF2, 0.7826, 0.2609},
     },
     3.2174},
    {"victoryTune, first battle won",
     effects::victoryTune,
     {kSixteenthF1, kPause16, kSixteenthF1, kPause16, kSixteenthF1},
     0.3261},
    {"victoryTune, second battle won",
     effects::victoryTune,
     {kSixteenthF1, kPause16, kSixteenthF1, kPause16, kSixteenthF1},
     0.3261},
};

// One MusicState lives through the whole loop, so the order of kRun is part of the test: a tune
// played from fresh settings could come out at another tempo or octave. The speaker is drained
// after each tune, so each comparison sees that tune's entries alone.
TEST(Tunes, QueueTheirNotesAndPausesWithTheSettingsCarriedThroughTheRun) {
    machine::Speaker speaker;
    MusicState music;
    for (const TuneCase& tune : kRun) {
        SCOPED_TRACE(tune.name);
        playMacro(speaker, music, tune.text);
        const std::vector<SoundEntry> queued = drain(speaker);
        expectEntries(queued, tune.entries);
        EXPECT_NEAR(totalSeconds(queued), tune.totalSeconds, 0.00005);
    }
}

struct Settings {
    int octave;
    float tempo;
    int noteLength;
    Articulation articulation;
    bool background;
};

// Tempo is compared exactly, which is sound because the expected tempos are whole numbers that a
// float holds without rounding. The checks do not stop at the first mismatch, so one failure shows
// every setting that differs.
void expectSettings(const MusicState& music, const Settings& expected) {
    EXPECT_EQ(music.octave, expected.octave);
    EXPECT_EQ(music.tempo, expected.tempo);
    EXPECT_EQ(music.noteLength, expected.noteLength);
    EXPECT_EQ(music.articulation, expected.articulation);
    EXPECT_EQ(music.background, expected.background);
}

// These are the starting points the run relies on. The second tune leaves note length 4 where the
// first left 1, and the victory tune leaves octave 1 and length 16, so a repeated victory tune
// starts from different settings than the first one did.
TEST(Tunes, LeaveTheSettingsTheNextTuneStartsFrom) {
    machine::Speaker speaker;
    MusicState music;
    expectSettings(music, {4, 120.0F, 4, Articulation::normal, false});
    playMacro(speaker, music, effects::openingTune1);
    expectSettings(music, {2, 230.0F, 1, Articulation::staccato, true});
    playMacro(speaker, music, effects::openingTune2);
    expectSettings(music, {2, 230.0F, 4, Articulation::staccato, true});
    playMacro(speaker, music, effects::openingTune3);
    expectSettings(music, {2, 230.0F, 1, Articulation::staccato, true});
    playMacro(speaker, music, effects::victoryTune);
    expectSettings(music, {1, 230.0F, 16, Articulation::staccato, true});
}

TEST(Tunes, AVictoryInTheThirdBattleSoundsLikeOneInTheFirst) {
    machine::Speaker speaker;
    MusicState music;
    playMacro(speaker, music, effects::openingTune1);
    playMacro(speaker, music, effects::openingTune2);
    playMacro(speaker, music, effects::openingTune3);
    // Empties the queue of the opening tunes so that the next drain returns the victory tune
    // alone; the settings in music stay as they are.
    drain(speaker);
    playMacro(speaker, music, effects::victoryTune);
    const std::vector<SoundEntry> first = drain(speaker);
    playMacro(speaker, music, effects::victoryTune);
    // The second victory is played only for the settings it leaves behind; its entries are thrown
    // away.
    drain(speaker);
    playMacro(speaker, music, effects::victoryTune);
    expectEntries(drain(speaker), first);
}

// Nothing is drained between the tunes, so the queue must hold all of them at once: 16 + 12 + 7 =
// 35 entries. The total is checked against the figure shared with the recording test.
TEST(Tunes, QueuedOneAfterAnotherNothingIsCutOff) {
    machine::Speaker speaker;
    MusicState music;
    playMacro(speaker, music, effects::openingTune1);
    playMacro(speaker, music, effects::openingTune2);
    playMacro(speaker, music, effects::openingTune3);
    const std::vector<SoundEntry> queued = drain(speaker);
    EXPECT_EQ(queued.size(), 35U);
    EXPECT_NEAR(totalSeconds(queued), test_support::kOpeningTunesSeconds, 0.0002);
}

struct MacroCase {
    const char* text;
    std::vector<SoundEntry> entries;  // queued from the initial settings: octave 4, tempo 120
};

class Macro : public testing::TestWithParam<MacroCase> {};

// Every case gets its own speaker and MusicState, so no setting leaks between cases. With the
// initial length 4 and tempo 120 a plain note lasts 2 / 4 = 0.5 s: 0.4375 s of sound and 0.0625 s
// of silence.
TEST_P(Macro, QueuesWhatItsCommandsSay) {
    machine::Speaker speaker;
    MusicState music;
    playMacro(speaker, music, GetParam().text);
    expectEntries(drain(speaker), GetParam().entries);
}

// At tempo 120 a whole note lasts 2 s; a normal note sounds 7/8 of its length.
INSTANTIATE_TEST_SUITE_P(
    Commands, Macro,
    testing::Values(
        // The pitches of the game's tunes, and the other note letters.
        MacroCase{"O1F", {{87.31F, 0.4375, 0.0625}}}, MacroCase{"O2C", {{130.81F, 0.4375, 0.0625}}},
        MacroCase{"O2F", {{174.61F, 0.4375, 0.0625}}}, MacroCase{"O2A", {{220.00F, 0.4375, 0.0625}}},
        MacroCase{"O3C", {{261.63F, 0.4375, 0.0625}}},
        MacroCase{"O3DEGAB",
                  {{293.66F, 0.4375, 0.0625},
                   {329.63F, 0.4375, 0.0625},
                   {392.00F, 0.4375, 0.0625},
                   {440.00F, 0.4375, 0.0625},
                   {493.88F, 0.4375, 0.0625}}},
        MacroCase{"C", {{523.25F, 0.4375, 0.0625}}},
        // The number after L belongs to L, never to the note that follows.
        MacroCase{"L1C", {{523.25F, 1.75, 0.25}}},
        // A pause does not change the note length.
        MacroCase{"L8P2C", {{0.0F, 0.0, 1.0}, {523.25F, 0.21875, 0.03125}}},
        MacroCase{"MSL2A", {{880.00F, 0.75, 0.25}}}, MacroCase{"T240A", {{880.00F, 0.21875, 0.03125}}},
        // Settings are clamped into their ranges.
        MacroCase{"O9A", {{3520.00F, 0.4375, 0.0625}}}, MacroCase{"O0C", {{32.70F, 0.4375, 0.0625}}},
        MacroCase{"T999L1C", {{523.25F, 0.8235, 0.1176}}}, MacroCase{"T1L1C", {{523.25F, 6.5625, 0.9375}}},
        MacroCase{"L0C", {{523.25F, 1.75, 0.25}}}, MacroCase{"L999999999999C", {{523.25F, 0.02734, 0.00391}}},
        MacroCase{"P99999999999999999999", {{0.0F, 0.0, 0.03125}}},
        // A number right after a note is that note's length only.
        MacroCase{"C8C", {{523.25F, 0.21875, 0.03125}, {523.25F, 0.4375, 0.0625}}},
        // Text that is no command is passed over.
        MacroCase{"", {}}, MacroCase{"Z", {}}, MacroCase{"O", {}}, MacroCase{"T", {}}, MacroCase{"L", {}},
        MacroCase{"P", {}}, MacroCase{"M", {}}, MacroCase{"L999999999999", {}}, MacroCase{"xyz#+-. 12c", {}},
        MacroCase{"ZC#.9 MQA", {{523.25F, 0.4375, 0.0625}, {880.00F, 0.4375, 0.0625}}},
        MacroCase{"PC", {{523.25F, 0.4375, 0.0625}}}, MacroCase{"TLOC", {{523.25F, 0.4375, 0.0625}}}));

// A command without its number keeps the old setting, while a number out of range is clamped:
// octave to 0..6, tempo to 32..255, length to 1..64. Setting commands alone queue nothing, so the
// speaker is still empty at the end.
TEST(Macro, MissingOrOutOfRangeNumbersLeaveSettingsInRange) {
    machine::Speaker speaker;
    MusicState music;
    playMacro(speaker, music, "O");
    playMacro(speaker, music, "T");
    playMacro(speaker, music, "L");
    expectSettings(music, {4, 120.0F, 4, Articulation::normal, false});
    playMacro(speaker, music, "O99999999999T99999999999L999999999999");
    expectSettings(music, {6, 255.0F, 64, Articulation::normal, false});
    playMacro(speaker, music, "O0T0L0");
    expectSettings(music, {0, 32.0F, 1, Articulation::normal, false});
    EXPECT_TRUE(drain(speaker).empty());
}

// The 16 applies to this C alone; the length 2 set by L must remain for the notes that follow.
TEST(Macro, ANoteLengthAfterANoteLeavesTheDefaultLength) {
    machine::Speaker speaker;
    MusicState music;
    playMacro(speaker, music, "L2C16");
    EXPECT_EQ(music.noteLength, 2);
}

TEST(Macro, UnknownModesAreTakenAsAPairAndChangeNothing) {
    machine::Speaker speaker;
    MusicState music;
    // "ML" and "MN" are no commands of this player: the L is not read as a length.
    playMacro(speaker, music, "ML2C");
    // The C in the previous macro is therefore a quarter note of 0.5 s. Had L2 been obeyed, it
    // would last 1 s and the note length would be 2.
    playMacro(speaker, music, "MN");
    expectSettings(music, {4, 120.0F, 4, Articulation::normal, false});
    expectEntries(drain(speaker), {{523.25F, 0.4375, 0.0625}});
}

}  // namespace
