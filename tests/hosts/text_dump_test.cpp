// The text dump of the grid: every row in UTF-8, each code as its Unicode character.
#include "hosts/files/text_dump.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "machine/screen.h"

namespace hosts::files {
namespace {

using machine::Screen;

// Prints to a screen and compares the whole dump: 25 rows, each padded with spaces to the full
// width and ended by a newline.
TEST(TextDump, GivesEveryRowOfTheGridInUtf8) {
    Screen screen;
    screen.locate(2, 1);
    // Built from a list because a literal would end at the zero code. That code is dumped as a
    // space, which makes 9 characters before the 31 spaces below.
    screen.printText(std::string{'W', 'I', 'N', 'D', ' ', '\x1A', '\x1B', '\xC4', '\x00'}, false);
    screen.locate(25, 40);
    screen.printText("z", false);  // wraps past the bottom: everything moves up a row

    std::string expected = "WIND \u2192\u2190\u2500 " + std::string(31, ' ') + "\n";
    for (int row = 2; row <= 25; ++row) {
        expected += row == 24 ? std::string(39, ' ') + "z\n" : std::string(40, ' ') + "\n";
    }
    EXPECT_EQ(textDump(screen), expected);
}

TEST(TextDump, TheEightyColumnScreenHasEightyCharactersARow) {
    Screen screen;
    screen.setTextWidth(80);
    screen.locate(3, 80);
    screen.printText("\xB0", false);
    const std::string dump = textDump(screen);
    std::size_t lines = 0;
    std::size_t start = 0;
    for (std::size_t end = dump.find('\n'); end != std::string::npos; end = dump.find('\n', start)) {
        const std::string line = dump.substr(start, end - start);
        if (lines == 2) {
            // Row 3 is still in place, as a character in its last column scrolls nothing.
            EXPECT_EQ(line, std::string(79, ' ') + "\u2591");
        } else {
            EXPECT_EQ(line, std::string(80, ' '));
        }
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, 25U);
    // Nothing follows the last newline.
    EXPECT_EQ(start, dump.size());
}

}  // namespace
}  // namespace hosts::files
