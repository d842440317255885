// Keyboard line entry: echo, editing, fields and asking again.
#include "machine/line_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "scripted_host.h"

namespace machine {
namespace {

// Types scripted keys into the machine's line entry and checks the answer, the cells on screen and
// where the cursor ends. Tests built on this fixture queue their keys on the host first, then call
// ask(), which runs inputFields until it yields an Answer, and afterwards read the screen back
// through cells(). Host and machine keep their state between two asks in one test, so a second ask
// goes on from the next unread key. Parameterised fixtures derive from this one, and the cursor
// test at the end brings a host of its own that records the screen at every key wait.
class LineInputTest : public ::testing::Test {
protected:
    testing::ScriptedHost host;
    Machine machine;
    Screen& screen = machine.screen;

    // The characters of `length` cells from (row, column), across rows as printing goes.
    std::string cells(int row, int column, int length) const {
        std::string text;
        for (int i = 0; i < length; ++i) {
            // Zero-based offset from the start of the first row, so division gives the rows to go
            // down and the remainder the column. With 40 columns, cells(1, 38, 4) has offsets 37
            // to 40: columns 38 to 40 of row 1, then column 1 of row 2.
            const int at = column - 1 + i;
            text += static_cast<char>(
                screen.characterAt(row + at / screen.textColumns(), at % screen.textColumns() + 1));
        }
        return text;
    }
    // The keys must be queued before this call: when the host has none left, the key wait ends the
    // program and the fields come back empty.
    Answer ask(std::string_view prompt, int count, FieldKind kind = FieldKind::text) {
        return runToEnd(machine, host, inputFields(machine, prompt, count, kind));
    }
};

TEST_F(LineInputTest, PromptAndEchoAtTheCursorThenTheNextRow) {
    screen.locate(3, 5);
    host.line("45");
    const Answer answer = ask("ANGLE", 1);
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(answer.text(0), "45");
    EXPECT_EQ(cells(3, 5, 8), "ANGLE45 ");
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(LineInputTest, BackspaceErasesTheLastCharacter) {
    host.type("4x").press(Key::Kind::backspace).type("5").enter();
    EXPECT_EQ(ask("", 1).text(0), "45");
    EXPECT_EQ(cells(1, 1, 3), "45 ");

    host.keys.clear();
    // The first line used five keys. Without this reset the position would lie past the three keys
    // queued next, and the host would report that it has none.
    host.next = 0;
    host.press(Key::Kind::backspace).type("7").enter();  // nothing to erase: the prompt stays
    screen.locate(5, 1);
    EXPECT_EQ(ask("Q", 1).text(0), "7");
    EXPECT_EQ(cells(5, 1, 3), "Q7 ");
}

TEST_F(LineInputTest, BackspaceGoesBackAcrossAWrap) {
    // With 40 columns, A, B and C fill columns 38 to 40 and D lands on row 2. Two backspaces take
    // away D and then C, so the second must step back over the row's end, and Z takes column 40.
    screen.locate(1, 38);
    host.type("ABCD");
    host.press(Key::Kind::backspace).press(Key::Kind::backspace);
    host.type("Z").enter();
    EXPECT_EQ(ask("", 1).text(0), "ABZ");
    EXPECT_EQ(cells(1, 38, 4), "ABZ ");
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 1) << "the line ended at the last column: no empty row after it";
}

TEST_F(LineInputTest, SplitsAtCommasAndTrimsEachField) {
    host.line("  a , b b ,c  ");
    const Answer answer = ask("", 3);
    ASSERT_EQ(answer.count, 3);
    EXPECT_EQ(answer.text(0), "a");
    EXPECT_EQ(answer.text(1), "b b");
    EXPECT_EQ(answer.text(2), "c");

    // One comma makes two empty fields, which satisfies a count of 2, so a blank text field is an
    // answer and not a reason to ask again.
    host.line(",");
    const Answer blanks = ask("", 2);
    EXPECT_EQ(blanks.text(0), "");
    EXPECT_EQ(blanks.text(1), "");
}

struct ReaskCase {
    const char* name;
    int count;
    FieldKind kind;
    const char* wrong;
    const char* right;
    float first;  // for numbers
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReaskCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReaskCase& c, std::ostream* out) {
    *out << c.name;
}

class ReaskTest : public LineInputTest, public ::testing::WithParamInterface<ReaskCase> {};

TEST_P(ReaskTest, WrongLineIsBlankedAndAskedAgainInPlace) {
    const ReaskCase& c = GetParam();
    screen.locate(7, 3);
    host.line(c.wrong).line(c.right);
    const Answer answer = ask("ANGLE, SPEED", c.count, c.kind);
    // Had the wrong line been accepted, reading would have stopped at its Enter and left the right
    // line in the queue.
    EXPECT_EQ(host.next, host.keys.size()) << "both lines were read";
    EXPECT_EQ(answer.count, c.count);
    if (c.kind == FieldKind::number) {
        EXPECT_EQ(answer.number(0), c.first);
    }
    const std::string right = c.right;
    const std::string wrong = c.wrong;
    // Covers what the wrong line had beyond the right one, plus one cell. "a,b,c" against "a,b"
    // gives 5 - 3 + 1 = 3 blanks. The max keeps the unsigned subtraction from wrapping when the
    // right line is longer, as with "45" and "45,30", which gives 1.
    const std::string blanks(std::max(wrong.size(), right.size()) - right.size() + 1, ' ');
    // 12 is the length of the prompt "ANGLE, SPEED". In the long case the range runs on into row
    // 8, so the wrapped part of the wrong line must be blanked too.
    EXPECT_EQ(cells(7, 3, static_cast<int>(12 + right.size() + blanks.size())),
              "ANGLE, SPEED" + right + blanks);
    EXPECT_EQ(screen.cursorRow(), 8);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

// The names become part of the test names, so they must be unique and hold only letters and
// digits. Each wrong line fails either by its number of fields or by a field that is not a number
// as a whole, such as "45x".
INSTANTIATE_TEST_SUITE_P(
    Table, ReaskTest,
    ::testing::Values(ReaskCase{"TooFewFields", 2, FieldKind::number, "45", "45,30", 45.0F},
                      ReaskCase{"TooManyFields", 2, FieldKind::text, "a,b,c", "a,b", 0.0F},
                      ReaskCase{"CommaInOneField", 1, FieldKind::text, "NO, THANKS", "N", 0.0F},
                      ReaskCase{"NotANumber", 1, FieldKind::number, "abc", "12.5", 12.5F},
                      ReaskCase{"TrailingText", 2, FieldKind::number, "45x,30", "-4,30", -4.0F},
                      ReaskCase{"LongWrongLine", 1, FieldKind::number,
                                "123456789012345678901234567890123456q", "7", 7.0F}),
    [](const ::testing::TestParamInfo<ReaskCase>& param) { return std::string(param.param.name); });

TEST_F(LineInputTest, NumbersAreReadFromEachField) {
    host.line(" 45.5 , -3E2 ,");
    const Answer answer = ask("", 3, FieldKind::number);
    EXPECT_EQ(answer.number(0), 45.5F);
    EXPECT_EQ(answer.number(1), -300.0F);
    EXPECT_EQ(answer.number(2), 0.0F) << "an empty field is the number 0";
}

TEST_F(LineInputTest, AskingAgainAfterTheScreenScrolledReturnsToTheStart) {
    // The prompt takes column 30, a to j fill columns 31 to 40, and k to o wrap, which scrolls the
    // screen by one row. The start of the entry has thus moved from row 25 to row 24, and the
    // second line must be echoed there.
    screen.locate(25, 30);
    host.line("abcdefghijklmno").line("1,2");  // the first wraps past the bottom row and scrolls
    const Answer answer = ask("?", 2, FieldKind::number);
    EXPECT_EQ(answer.number(1), 2.0F);
    EXPECT_EQ(cells(24, 30, 16), "?1,2            ");
    EXPECT_EQ(cells(25, 1, 5), "     ");
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(LineInputTest, AtMostTwoHundredFiftyFiveCharacters) {
    screen.setTextWidth(80);
    // Of the 300 characters 255 are taken and the rest dropped. Backspace leaves 254, y fills the
    // last place again, and z is refused and not echoed.
    host.type(std::string(300, 'x')).press(Key::Kind::backspace).type("yz").enter();
    const Answer answer = ask("", 1);
    EXPECT_EQ(answer.text(0), std::string(254, 'x') + "y");
    EXPECT_EQ(cells(1, 1, 256), std::string(254, 'x') + "y ");
}

struct CapsCase {
    bool capsLock;
    bool shift;
    char shown;
};

class CapsLockTest : public LineInputTest, public ::testing::WithParamInterface<CapsCase> {};

TEST_P(CapsLockTest, CapsLockAndShiftDecideTheCase) {
    const CapsCase& c = GetParam();
    // Bit 0x40 is CapsLock; 0x20 is set in both values, so only CapsLock differs between the
    // cases.
    machine.bios.writeKeyboardFlags(c.capsLock ? 0x60 : 0x20);
    // Only a key of kind letter follows CapsLock and Shift. The characters from type() go in as
    // they are, so the o stays small even with CapsLock on.
    host.letter('n', c.shift).type("o1").enter();
    const Answer answer = ask("", 1);
    EXPECT_EQ(answer.text(0), std::string(1, c.shown) + "o1") << "characters keep the case they have";
    EXPECT_EQ(static_cast<char>(screen.characterAt(1, 1)), c.shown);
}

// CapsLock and Shift cancel each other: the capital appears when exactly one of them is on.
INSTANTIATE_TEST_SUITE_P(Table, CapsLockTest,
                         ::testing::Values(CapsCase{true, false, 'N'}, CapsCase{true, true, 'n'},
                                           CapsCase{false, false, 'n'}, CapsCase{false, true, 'N'}));

TEST_F(LineInputTest, TheCapsLockKeySwitchesIt) {
    machine.bios.writeKeyboardFlags(0x60);
    // CapsLock starts on, so y gives Y. Switched off, e stays small and the shifted s gives S;
    // switched on again, a plain s gives S. The switching key itself adds no character.
    host.letter('y').press(Key::Kind::capsLock).letter('e').letter('s', true);
    host.press(Key::Kind::capsLock).letter('s').enter();
    EXPECT_EQ(ask("", 1).text(0), "YeSS");
    EXPECT_TRUE(machine.bios.capsLock());
}

class SeenLines final : public LineObserver {
public:
    std::vector<std::string> lines;
    // Stores a copy, because the view need not stay valid after the call.
    void lineEntered(std::string_view line) override { lines.emplace_back(line); }
};

// The editor on its own, a key at a time: only the Enter of a line it takes gives an answer; every
// ended line, the refused one too, is told to the observer before it is split.
TEST_F(LineInputTest, TheEditorAnswersOnlyAtTheEnterOfAUsableLine) {
    SeenLines seen;
    machine.lineObserver = &seen;
    const Key enter{.kind = Key::Kind::enter};
    std::optional<Answer> answer;
    {
        LineEditor editor(machine, "?", 2, FieldKind::number);
        EXPECT_TRUE(screen.cursorShown());
        for (const char c : std::string_view("4,x")) {
            EXPECT_FALSE(
                editor.press(Key{.kind = Key::Kind::character, .code = static_cast<std::uint8_t>(c)}));
        }
        EXPECT_FALSE(editor.press(enter)) << "x is no number: asked again";
        for (const char c : std::string_view("4,5")) {
            EXPECT_FALSE(
                editor.press(Key{.kind = Key::Kind::character, .code = static_cast<std::uint8_t>(c)}));
        }
        answer = editor.press(enter);
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->number(1), 5.0F);
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"4,x", "4,5"}));
    EXPECT_FALSE(screen.cursorShown()) << "the cursor goes with the editor";
    EXPECT_EQ(cells(1, 1, 5), "?4,5 ");
}

TEST_F(LineInputTest, EndOfTheProgramGivesEmptyFieldsAtOnce) {
    // There is no Enter, so the keys run out in the middle of the line. The typed "12,3" is
    // discarded, yet the answer still has the three fields asked for.
    host.type("12,3");
    const Answer cut = ask("", 3, FieldKind::number);
    EXPECT_FALSE(machine.running());
    EXPECT_EQ(cut.count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cut.text(i), "");
        EXPECT_EQ(cut.number(i), 0.0F);
    }
    const int row = screen.cursorRow();
    const int column = screen.cursorColumn();
    const Answer after = ask("NEXT", 2);
    EXPECT_EQ(after.count, 2);
    EXPECT_EQ(after.text(0), "");
    EXPECT_EQ(screen.cursorRow(), row);
    EXPECT_EQ(screen.cursorColumn(), column) << "nothing is printed once the program has ended";
}

}  // namespace
}  // namespace machine

namespace machine {
namespace {

// Notes where the screen shows its cursor each time a key is waited for.
class CursorWatchingHost : public testing::ScriptedHost {
public:
    struct Seen {
        bool shown;
        int row;
        int column;
    };
    std::vector<Seen> seen;

    std::optional<Key> waitKey(const Screen& screen) override {
        // Recorded before the key is handed out, so an entry shows the screen as it stands after
        // the previous key was handled.
        seen.push_back({screen.cursorShown(), screen.cursorRow(), screen.cursorColumn()});
        return ScriptedHost::waitKey(screen);
    }
};

TEST(LineInputCursor, ShowsWhileALineIsTypedAndGoesWithIt) {
    CursorWatchingHost host;
    Machine machine;
    machine.screen.locate(2, 3);
    host.type("4").press(Key::Kind::backspace).line("5");
    // Left over after the Enter, for the key wait outside the line that makes the fifth entry.
    host.type("x");
    const Answer answer = runToEnd(machine, host, inputFields(machine, "AB", 1, FieldKind::text));
    EXPECT_EQ(answer.text(0), "5");
    EXPECT_FALSE(machine.screen.cursorShown());
    // A key waited for outside a line shows no cursor.
    static_cast<void>(host.keyFor(machine));
    ASSERT_EQ(host.seen.size(), 5U);
    // The prompt AB takes columns 3 and 4, so typing starts at 5. The 4 moves the cursor to 6,
    // backspace returns it to 5, and the 5 moves it to 6, where Enter is awaited.
    const int columns[] = {5, 6, 5, 6};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(host.seen[i].shown) << i;
        EXPECT_EQ(host.seen[i].row, 2) << i;
        EXPECT_EQ(host.seen[i].column, columns[i]) << i;
    }
    EXPECT_FALSE(host.seen[4].shown);
}

}  // namespace
}  // namespace machine
