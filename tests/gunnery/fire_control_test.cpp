// The status rows of the panel and the typed shot: layout, re-asking, misfire, conversion.
#include "gunnery/fire_control.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "hosts/headless/headless_host.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "support/shared_figures.h"

namespace {

constexpr state::SideId kLeft = state::SideId::left;
constexpr state::SideId kRight = state::SideId::right;

// Columns count from 1 and `last` is included, so the default call returns all 40 characters and a
// call with 4 and 10 returns seven.
std::string rowText(const machine::Screen& screen, int row, int first = 1, int last = 40) {
    std::string text;
    for (int column = first; column <= last; ++column) {
        text += static_cast<char>(screen.characterAt(row, column));
    }
    return text;
}

// Covers whole rows with X so that a test can tell a printed blank from an untouched column: a
// space in the result was written by the code under test, while an X was left alone.
void fillRows(machine::Screen& screen, int firstRow, int lastRow) {
    for (int row = firstRow; row <= lastRow; ++row) {
        screen.locate(row, 1);
        screen.printText(std::string(40, 'X'), false);
    }
}

// Going through resetBattle gives known values to the fields a test does not set. The entry tests
// rely on this when they expect the other side's last angle and speed to be 0.
state::BattleState panelState() {
    state::BattleState state;
    state::resetBattle(state);
    return state;
}

// One turn and the three full rows expected from it. The wind is printed without its sign, so -12
// appears as 12 and only the arrow character in row 3 tells the direction.
struct PanelCase {
    state::SideId shooter;
    float wind;
    std::uint8_t arrow;
    float lastAngle;
    float lastSpeed;
    std::array<std::string, 3> rows;
};

// GoogleTest finds this overload through the namespace of its argument and uses it to name a
// failing case, so it has to stay in the same namespace as PanelCase.
void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << "side " << state::sideNumber(c.shooter) << " wind " << c.wind;
}

class PanelLayout : public testing::TestWithParam<PanelCase> {};

// Compares whole rows, so a stray character or blank anywhere fails as surely as a missing item.
// For side 1 the entry 45.5 and 100 must fill columns 4 to 10 as " 46,100", while side 2 has its
// entry in columns 27 to 33. The columns of the side that is not shooting must keep their X. In
// row 3 only columns 12 to 25 may change, with the arrow at column 20.
TEST_P(PanelLayout, PrintsEveryItemInItsPlaceAndNothingElse) {
    const PanelCase& c = GetParam();
    hosts::headless::HeadlessHost host("");
    machine::Machine machine;
    machine.screen.setGraphicsMode();
    fillRows(machine.screen, 1, 3);

    state::BattleState state = panelState();
    state::side(state, state::SideId::left).men = 87;
    state::side(state, state::SideId::right).men = 100;
    state.wind = c.wind;
    state.windArrow = c.arrow;
    state.shooter = c.shooter;
    // Set through the shooter, so the same lines serve both cases and the expected rows decide on
    // which half of the panel the entry appears.
    state::side(state, c.shooter).lastAngle = c.lastAngle;
    state::side(state, c.shooter).lastSpeed = c.lastSpeed;
    // The other side's last entry must not be shown on this turn.
    state::side(state, state::otherSide(c.shooter)).lastAngle = 11;
    state::side(state, state::otherSide(c.shooter)).lastSpeed = 22;

    gunnery::showPanel(machine.screen, state);

    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(rowText(machine.screen, row), c.rows[static_cast<std::size_t>(row - 1)]) << "row " << row;
    }
}

// Columns:         1234567890123456789012345678901234567890
INSTANTIATE_TEST_SUITE_P(Turns, PanelLayout,
                         testing::Values(PanelCase{kLeft,
                                                   -12.0F,
                                                   27,
                                                   45.5F,
                                                   100.0F,
                                                   {"XANGLE,SPEED MENXXWindXXANGLE,SPEED MENX",
                                                    "XXX 46,100XXX 87X12XmphXXXXXXXXXXXXX100X",
                                                    "XXXXXXXXXXX        \x1b     XXXXXXXXXXXXXXX"}},
                                         PanelCase{kRight,
                                                   7.0F,
                                                   26,
                                                   30.0F,
                                                   250.0F,
                                                   {"XANGLE,SPEED MENXXWindXXANGLE,SPEED MENX",
                                                    "XXXXXXXXXXXXX 87X 7XmphXXX 30,250XXX100X",
                                                    "XXXXXXXXXXX        \x1a     XXXXXXXXXXXXXXX"}}));

// The last entry starts at 12 and 34, values that no script types, so a test can tell an entry
// that was stored from one that was left alone. Wind -7 with arrow 27 does the same for the
// misfire, which changes the wind to 1 but must not touch the arrow.
state::BattleState entryState(state::SideId shooter, float men) {
    state::BattleState state = panelState();
    state.shooter = shooter;
    state::side(state, shooter).men = men;
    state::side(state, shooter).lastAngle = 12.0F;
    state::side(state, shooter).lastSpeed = 34.0F;
    state.wind = -7.0F;
    state.windArrow = 27;
    return state;
}

// `script` holds the typed keys, with \n between one attempt and the next; the last attempt needs
// no \n. The last angle and speed are the numbers as typed, the launch values are what the flight
// receives, and the typed texts are those of the accepted attempt only.
struct EntryCase {
    std::string_view script;
    state::SideId shooter;
    float men;
    float lastAngle;
    float lastSpeed;
    float launchAngle;
    float launchSpeed;
    float wind;
    std::string_view typedAngle;
    std::string_view typedSpeed;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << "side " << state::sideNumber(c.shooter) << " men " << c.men << " typing "
        << testing::PrintToString(c.script);
}

class ShotEntryTable : public testing::TestWithParam<EntryCase> {};

// Checks what enterShot returns as well as what it changes in the state. The launch angle is 90
// minus the typed angle for side 1 and the negative of that for side 2: 45.5 gives 44.5 on the
// left, and -20 gives -110 on the right. The launch speed is a tenth of the typed one, so 75
// becomes 7.5. The stored last entry stays unconverted, because the panel shows it again.
TEST_P(ShotEntryTable, StoresConvertsAndMisfires) {
    const EntryCase& c = GetParam();
    hosts::headless::HeadlessHost host(c.script);
    machine::Machine machine;
    machine.bios.writeKeyboardFlags(test_support::kCapsAndNumLock);
    machine.screen.setGraphicsMode();
    state::BattleState state = entryState(c.shooter, c.men);

    const gunnery::ShotEntry entry = machine::runToEnd(machine, host, gunnery::enterShot(machine, state));

    const state::Side& shooter = state::side(state, c.shooter);
    EXPECT_EQ(shooter.lastAngle, c.lastAngle);
    EXPECT_EQ(shooter.lastSpeed, c.lastSpeed);
    EXPECT_FLOAT_EQ(entry.launchAngle, c.launchAngle);
    EXPECT_FLOAT_EQ(entry.launchSpeed, c.launchSpeed);
    EXPECT_EQ(state.wind, c.wind);
    EXPECT_EQ(state.windArrow, 27) << "the arrow keeps the drawn wind's direction";
    EXPECT_EQ(entry.typedAngle.view(), c.typedAngle);
    EXPECT_EQ(entry.typedSpeed.view(), c.typedSpeed);
    const state::Side& other = state::side(state, state::otherSide(c.shooter));
    // Both are still 0 from resetBattle, which shows that the entry was stored for the shooter
    // alone.
    EXPECT_EQ(other.lastAngle, 0.0F);
    EXPECT_EQ(other.lastSpeed, 0.0F);
}

// An angle or speed that reads as 0 makes the whole pair unusable, and text without a leading
// number counts as 0: "A45" and "SPEED 9" are refused, while "30 DEGREES" is read as 30. Negative
// angles are accepted. The misfire limit is tested from both sides, with 5 men misfiring and 6
// firing normally.
INSTANTIATE_TEST_SUITE_P(
    Entries, ShotEntryTable,
    testing::Values(EntryCase{"45,100", kLeft, 100, 45, 100, 45, 10, -7, "45", "100"},
                    EntryCase{"45,100", kRight, 100, 45, 100, -45, 10, -7, "45", "100"},
                    EntryCase{"90,50", kLeft, 100, 90, 50, 0, 5, -7, "90", "50"},
                    EntryCase{"90,50", kRight, 100, 90, 50, 0, 5, -7, "90", "50"},
                    EntryCase{"135,100", kLeft, 100, 135, 100, -45, 10, -7, "135", "100"},
                    EntryCase{"45.5,100", kLeft, 100, 45.5F, 100, 44.5F, 10, -7, "45.5", "100"},
                    EntryCase{"-20,75", kRight, 100, -20, 75, -110, 7.5F, -7, "-20", "75"},
                    EntryCase{"30 DEGREES,40 FAST", kLeft, 100, 30, 40, 60, 4, -7, "30 DEGREES", "40 FAST"},
                    // Five men or fewer: the typed entry is kept for the panel, but the gun misfires.
                    EntryCase{"45,100", kLeft, 5, 45, 100, 0, 0, 1, "45", "100"},
                    EntryCase{"45,100", kRight, 5, 45, 100, 0, 0, 1, "45", "100"},
                    EntryCase{"60,80", kLeft, 1, 60, 80, 0, 0, 1, "60", "80"},
                    EntryCase{"45,100", kLeft, 6, 45, 100, 45, 10, -7, "45", "100"},
                    // Unusable entries are asked for again; only the usable one counts.
                    EntryCase{"0,100\n30,40", kLeft, 100, 30, 40, 60, 4, -7, "30", "40"},
                    EntryCase{"45,0\n30,40", kLeft, 100, 30, 40, 60, 4, -7, "30", "40"},
                    EntryCase{"A45,100\n30,40", kRight, 100, 30, 40, -60, 4, -7, "30", "40"},
                    EntryCase{"45,\n30,40", kLeft, 100, 30, 40, 60, 4, -7, "30", "40"},
                    EntryCase{",100\n30,40", kLeft, 100, 30, 40, 60, 4, -7, "30", "40"},
                    EntryCase{"45,SPEED 9\n0,0\n30,40", kLeft, 100, 30, 40, 60, 4, -7, "30", "40"}));

class UnusableEntry : public testing::TestWithParam<std::string_view> {};

// Each script holds one unusable attempt and nothing after it, so the second asking finds no keys
// and the program ends. The zeros returned here are not a misfire: the wind stays -7 instead of
// becoming 1, and the last entry is not overwritten.
TEST_P(UnusableEntry, KeepsTheLastEntryAndReturnsZerosWhenTheProgramEnds) {
    hosts::headless::HeadlessHost host(GetParam());  // the keys run out while the entry is asked again
    machine::Machine machine;
    machine.screen.setGraphicsMode();
    state::BattleState state = entryState(kLeft, 100);

    const gunnery::ShotEntry entry = machine::runToEnd(machine, host, gunnery::enterShot(machine, state));

    EXPECT_FALSE(machine.running());
    EXPECT_EQ(state::side(state, state::SideId::left).lastAngle, 12.0F);
    EXPECT_EQ(state::side(state, state::SideId::left).lastSpeed, 34.0F);
    EXPECT_EQ(entry.launchAngle, 0.0F);
    EXPECT_EQ(entry.launchSpeed, 0.0F);
    EXPECT_EQ(state.wind, -7.0F);
}

// "-0" and "." also read as 0, so a sign or a decimal point alone does not make a usable number.
INSTANTIATE_TEST_SUITE_P(Entries, UnusableEntry,
                         testing::Values("0,100", "45,0", "A45,100", "45,", ",", "-0,100", ".,5"));

// The refused attempt is exactly eleven characters long and fills columns 3 to 13. The next one
// writes six, so the five blanks in columns 9 to 13 appear only if the old text was wiped first.
// The X at column 14 shows that the wiping stops there.
TEST(ShotEntry, AskingAgainBlanksTheElevenColumnsOfTheEntry) {
    hosts::headless::HeadlessHost host("0,123456789\n45,100");
    machine::Machine machine;
    machine.screen.setGraphicsMode();
    fillRows(machine.screen, 3, 3);
    state::BattleState state = entryState(kLeft, 100);

    machine::runToEnd(machine, host, gunnery::enterShot(machine, state));

    EXPECT_EQ(rowText(machine.screen, 3), "XX45,100     XXXXXXXXXXXXXXXXXXXXXXXXXXX");
}

// The field is blanked before the first asking too: nothing is refused here, yet columns 32 to 36
// end up as spaces instead of X.
TEST(ShotEntry, SideTwoTypesFromColumnTwentySix) {
    hosts::headless::HeadlessHost host("45,100");
    machine::Machine machine;
    machine.screen.setGraphicsMode();
    fillRows(machine.screen, 3, 3);
    state::BattleState state = entryState(kRight, 100);

    machine::runToEnd(machine, host, gunnery::enterShot(machine, state));

    EXPECT_EQ(rowText(machine.screen, 3), "XXXXXXXXXXXXXXXXXXXXXXXXX45,100     XXXX");
}

// The script holds a usable entry, so the zeros and the kept angle of 12 can only come from the
// ended program and not from a lack of keys.
TEST(ShotEntry, ReturnsAtOnceWhenTheProgramHasEnded) {
    hosts::headless::HeadlessHost host("45,100");
    machine::Machine machine;
    machine.endProgram();
    state::BattleState state = entryState(kLeft, 100);

    const gunnery::ShotEntry entry = machine::runToEnd(machine, host, gunnery::enterShot(machine, state));

    EXPECT_EQ(entry.launchAngle, 0.0F);
    EXPECT_EQ(entry.launchSpeed, 0.0F);
    EXPECT_EQ(state::side(state, state::SideId::left).lastAngle, 12.0F);
}

// Rounding happens only when the panel prints; the state keeps 45.5 and 99.4. Since 45.5 becomes
// 46 both when halves go up and when they go to the even number, this case does not settle which
// of the two rules applies.
TEST(ShotEntry, TheNextPanelShowsTheStoredEntryRounded) {
    hosts::headless::HeadlessHost host("45.5,99.4");
    machine::Machine machine;
    machine.screen.setGraphicsMode();
    state::BattleState state = entryState(kLeft, 100);

    machine::runToEnd(machine, host, gunnery::enterShot(machine, state));
    gunnery::showPanel(machine.screen, state);

    EXPECT_EQ(rowText(machine.screen, 2, 4, 10), " 46, 99");
}

}  // namespace
