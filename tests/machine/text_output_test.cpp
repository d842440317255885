// Printing at the cursor: cells and glyph pixels, wrap, scroll, locate and the number fields.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "machine/font.h"
#include "machine/screen.h"
#include "screen_probe.h"

namespace machine {
namespace {

using testing::countColour;
using testing::graphicsScreen;

// True when the 8×8 cell at (row, column) shows exactly the glyph of `code`, 3 on 0.
bool cellShows(const Screen& screen, int row, int column, std::uint8_t code) {
    const Glyph& glyph = glyphOf(code);
    for (int y = 0; y < kCellSize; ++y) {
        for (int x = 0; x < kCellSize; ++x) {
            // The highest bit of a glyph row is its leftmost pixel: a row of 0x18 sets x = 3 and x
            // = 4.
            const bool set = ((glyph[static_cast<std::size_t>(y)] >> (7 - x)) & 1) != 0;
            // Rows and columns count from 1 but pixels from 0, so with 8-pixel cells the cell at
            // row 3, column 5 has its top left corner at pixel (32, 16).
            if (screen.pixel((column - 1) * kCellSize + x, (row - 1) * kCellSize + y) != (set ? 3 : 0)) {
                return false;
            }
        }
    }
    return true;
}

// Reads the stored character codes, not the pixels, so it is paired with cellShows where the
// drawing matters too. The result has one char per column, blanks included, and its length follows
// the current text width.
std::string rowText(const Screen& screen, int row) {
    std::string text;
    for (int column = 1; column <= screen.textColumns(); ++column) {
        text.push_back(static_cast<char>(screen.characterAt(row, column)));
    }
    return text;
}

TEST(Printing, PutsCodesInCellsAndDrawsTheirGlyphs) {
    Screen screen = graphicsScreen();
    screen.locate(3, 5);
    screen.printText("Ab", false);
    EXPECT_EQ(screen.characterAt(3, 5), 'A');
    EXPECT_EQ(screen.characterAt(3, 6), 'b');
    EXPECT_EQ(screen.characterAt(3, 7), ' ');
    EXPECT_TRUE(cellShows(screen, 3, 5, 'A'));
    EXPECT_TRUE(cellShows(screen, 3, 6, 'b'));
    EXPECT_EQ(screen.cursorRow(), 3);
    EXPECT_EQ(screen.cursorColumn(), 7);
    // The flag ends the line after the text: the cursor goes to column 1 of the next row, where
    // false leaves it just behind the last character.
    screen.printText("!", true);
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(Printing, ASpaceBlanksItsCellOnTheGraphicsScreen) {
    Screen screen = graphicsScreen();
    screen.movePen(0, 0);
    // The box covers the first two cells, 128 pixels of colour 2. The space must clear the 64
    // pixels of the second, leaving the 64 counted at the end.
    screen.filledBoxTo(15, 7, 2);
    screen.locate(1, 2);
    screen.printText(" ", false);
    for (int y = 0; y < 8; ++y) {
        for (int x = 8; x < 16; ++x) {
            EXPECT_EQ(screen.pixel(x, y), 0) << x << "," << y;
        }
    }
    EXPECT_EQ(countColour(screen, 2), 64);  // the first cell is untouched
}

TEST(Printing, EveryByteIsACharacterOfThePcSet) {
    Screen screen = graphicsScreen();
    // Codes 13 and 10 would be line ends elsewhere; here each fills a cell like a letter, so four
    // codes leave the cursor in row 1, column 5.
    screen.printText(std::string{'\x1A', '\x0D', '\x0A', '\xDB'}, false);
    EXPECT_EQ(screen.characterAt(1, 1), 26);
    EXPECT_EQ(screen.characterAt(1, 2), 13);
    EXPECT_EQ(screen.characterAt(1, 3), 10);
    EXPECT_EQ(screen.characterAt(1, 4), 219);
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 5);
    EXPECT_TRUE(cellShows(screen, 1, 4, 219));
}

// The parameter is the text width in columns.
class Wrapping : public ::testing::TestWithParam<int> {};

TEST_P(Wrapping, GoesOnAtColumnOneOfTheNextRowAfterTheLastColumn) {
    Screen screen;
    screen.setTextWidth(GetParam());
    const int last = screen.textColumns();
    ASSERT_EQ(last, GetParam());
    screen.locate(4, last - 1);
    screen.printText("XY", false);
    // The wrap happens as soon as the last column is filled, not when the next character arrives:
    // the cursor is already in row 5 before Z is printed.
    EXPECT_EQ(screen.cursorRow(), 5);
    EXPECT_EQ(screen.cursorColumn(), 1);
    screen.printText("Z", false);
    EXPECT_EQ(screen.characterAt(4, last - 1), 'X');
    EXPECT_EQ(screen.characterAt(4, last), 'Y');
    EXPECT_EQ(screen.characterAt(5, 1), 'Z');
    EXPECT_TRUE(cellShows(screen, 4, last, 'Y'));
    EXPECT_TRUE(cellShows(screen, 5, 1, 'Z'));
}

INSTANTIATE_TEST_SUITE_P(TextWidths, Wrapping, ::testing::Values(40, 80));

TEST(Scrolling, ALineEndPastTheBottomMovesCellsAndPixelsUpOneRow) {
    Screen screen = graphicsScreen();
    screen.printText("TOP", true);
    screen.printText("NEXT", false);
    // One text row is 8 pixels high, so this point must turn up at y = 92 after the scroll,
    // leaving y = 100 blank.
    screen.plotPoint(300, 100, 1);
    screen.plotPoint(300, 3, 2);  // in the top text row, which scrolls away
    screen.locate(25, 1);
    screen.printText("BOTTOM", false);
    EXPECT_EQ(rowText(screen, 25).substr(0, 6), "BOTTOM");
    // Printing in row 25 without a line end has not scrolled anything; this call is what moves the
    // screen.
    screen.newLine();
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(rowText(screen, 1).substr(0, 5), "NEXT ");
    EXPECT_EQ(rowText(screen, 24).substr(0, 6), "BOTTOM");
    EXPECT_EQ(rowText(screen, 25), std::string(40, ' '));
    EXPECT_TRUE(cellShows(screen, 1, 1, 'N'));
    EXPECT_TRUE(cellShows(screen, 24, 6, 'M'));
    EXPECT_EQ(screen.pixel(300, 92), 1);
    EXPECT_EQ(screen.pixel(300, 100), 0);
    EXPECT_EQ(countColour(screen, 2), 0);
    for (int y = 192; y < kScreenHeight; ++y) {
        for (int x = 0; x < kGraphicsWidth; ++x) {
            ASSERT_EQ(screen.pixel(x, y), 0) << x << "," << y;
        }
    }
}

TEST(Scrolling, AWrapPastTheLastCellScrollsTheEightyColumnScreen) {
    Screen screen;
    screen.setTextWidth(80);
    screen.printText("FIRST", false);
    screen.locate(2, 1);
    screen.printText("SECOND", false);
    screen.locate(25, 79);
    // a lands in column 79 and b in column 80. The wrap after b leads below row 25, so the screen
    // scrolls at once and b is found in row 24.
    screen.printText("ab", false);
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(rowText(screen, 1).substr(0, 7), "SECOND ");
    EXPECT_EQ(screen.characterAt(24, 80), 'b');
    EXPECT_TRUE(cellShows(screen, 24, 80, 'b'));
    EXPECT_TRUE(cellShows(screen, 1, 1, 'S'));
    EXPECT_EQ(screen.characterAt(25, 80), ' ');
}

// The fields are the text width, the row and column asked for, and the row and column expected.
class Locating : public ::testing::TestWithParam<std::tuple<int, int, int, int, int>> {};

TEST_P(Locating, ClampsIntoTheGrid) {
    const auto [columns, row, column, expectedRow, expectedColumn] = GetParam();
    Screen screen;
    screen.setTextWidth(columns);
    screen.locate(row, column);
    EXPECT_EQ(screen.cursorRow(), expectedRow);
    EXPECT_EQ(screen.cursorColumn(), expectedColumn);
    screen.printText("Q", false);
    // A character in the very last cell wraps past the bottom and scrolls up with the screen.
    const bool scrolled = expectedRow == kTextRows && expectedColumn == columns;
    // For row 26, column 41 on 40 columns the cursor is clamped to (25, 40); Q is printed there,
    // the screen scrolls, and Q is read back from row 24.
    EXPECT_EQ(screen.characterAt(expectedRow - (scrolled ? 1 : 0), expectedColumn), 'Q');
}

// The cases reach both ends of int. The smallest value is written as -2147483647 - 1 because
// 2147483648 does not fit an int literal, so a bare minus sign in front of it would not give an
// int.
INSTANTIATE_TEST_SUITE_P(
    Grid, Locating,
    ::testing::Values(std::make_tuple(40, 1, 1, 1, 1), std::make_tuple(40, 12, 40, 12, 40),
                      std::make_tuple(40, 0, 0, 1, 1), std::make_tuple(40, 26, 41, 25, 40),
                      std::make_tuple(40, -2147483647 - 1, 2147483647, 1, 40),
                      std::make_tuple(80, 30, 80, 25, 80), std::make_tuple(80, 5, 81, 5, 80),
                      std::make_tuple(80, 2147483647, -7, 25, 1)));

TEST(TextScreens, WidthsModesAndClearing) {
    Screen screen;
    EXPECT_EQ(screen.mode(), ScreenMode::text40);
    EXPECT_EQ(screen.width(), 320);
    screen.setTextWidth(80);
    EXPECT_EQ(screen.mode(), ScreenMode::text80);
    EXPECT_EQ(screen.width(), 640);
    // 64 is neither of the two widths used elsewhere and gives the 40-column screen, which also
    // takes the width back from 640 to 320 pixels.
    screen.setTextWidth(64);
    EXPECT_EQ(screen.textColumns(), 40);
    screen.printText("HELLO", false);
    screen.clearScreen();
    EXPECT_EQ(screen.characterAt(1, 1), ' ');
    EXPECT_EQ(countColour(screen, 0), 320 * 200);
    EXPECT_EQ(screen.cursorColumn(), 1);
    screen.setGraphicsMode();
    EXPECT_EQ(screen.mode(), ScreenMode::graphics);
    EXPECT_EQ(screen.textColumns(), 40);
}

TEST(NumberPrinting, PlainNumbersAndHashFieldsLandInCells) {
    Screen screen = graphicsScreen();
    screen.locate(2, 1);
    screen.printNumber(100.0F, false);
    screen.printUsing("###", 45.5F, true);
    // 100 prints with a blank in place of its sign and another behind it, then the three-wide
    // field holds 46 right-aligned: 5 + 3 = 8 characters. 45.5 comes out as 46 and, below, -7.5 as
    // -8, with the minus sign taking one place of its field.
    EXPECT_EQ(rowText(screen, 2).substr(0, 8), " 100  46");
    EXPECT_EQ(screen.cursorRow(), 3);
    screen.printUsing("##", -7.5F, false);
    EXPECT_EQ(rowText(screen, 3).substr(0, 3), "-8 ");
}

}  // namespace
}  // namespace machine
