// The PC character set: its Unicode mapping and the glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "machine/codepage437.h"
#include "machine/font.h"
#include "machine/screen.h"

namespace machine {
namespace {

bool blank(const Glyph& glyph) {
    return std::ranges::all_of(glyph, [](std::uint8_t row) { return row == 0; });
}

TEST(CharacterSet, KnownCodesShowTheirCharacters) {
    const std::pair<int, char32_t> known[] = {
        {0, U' '},        {1, U'\u263A'},   {24, U'\u2191'},  {26, U'\u2192'},  {27, U'\u2190'},
        {32, U' '},       {65, U'A'},       {126, U'~'},      {127, U'\u2302'}, {128, U'\u00C7'},
        {156, U'\u00A3'}, {176, U'\u2591'}, {196, U'\u2500'}, {219, U'\u2588'}, {225, U'\u00DF'},
        {227, U'\u03C0'}, {248, U'\u00B0'}, {254, U'\u25A0'}, {255, U'\u00A0'},
    };
    for (const auto& [code, character] : known) {
        EXPECT_EQ(unicodeOf(static_cast<std::uint8_t>(code)), character) << code;
    }
}

TEST(CharacterSet, EveryCodeFromOneUpHasItsOwnCharacterAndComesBack) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        const char32_t character = unicodeOf(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(seen.insert(character).second) << "code " << code << " repeats a character";
        EXPECT_EQ(codeOf(character), code);
    }
    EXPECT_EQ(codeOf(U'\u20AC'), std::nullopt);  // the euro sign is not in the set
    EXPECT_EQ(codeOf(U'\U0001F600'), std::nullopt);
}

TEST(Font, LettersDigitsAndArrowsHaveGlyphsAndASpaceIsBlank) {
    EXPECT_TRUE(blank(glyphOf(32)));
    EXPECT_TRUE(blank(glyphOf(0)));
    for (const int code : {26, 27, int{'A'}, int{'Z'}, int{'a'}, int{'0'}, int{'9'}, int{'#'}, 219, 196}) {
        EXPECT_FALSE(blank(glyphOf(static_cast<std::uint8_t>(code)))) << code;
    }
    EXPECT_NE(glyphOf(26), glyphOf(27));
    EXPECT_NE(glyphOf('O'), glyphOf('0'));
    // The solid block fills every pixel of its cell.
    for (const std::uint8_t row : glyphOf(219)) {
        EXPECT_EQ(row, 0xFF);
    }
}

TEST(Font, TheArrowsPointTheirWay) {
    // The widest row is the shaft; the head sits at the end the arrow points to, where the
    // rows next to the shaft reach furthest.
    const auto headColumn = [](const Glyph& glyph) {
        int sum = 0;
        int weight = 0;
        for (const std::uint8_t row : glyph) {
            if (row == 0xFF || row == 0xFE || row == 0x7F) {
                continue;  // the shaft
            }
            for (int x = 0; x < 8; ++x) {
                if (((row >> (7 - x)) & 1) != 0) {
                    sum += x;
                    ++weight;
                }
            }
        }
        return weight == 0 ? -1 : sum / weight;
    };
    EXPECT_GT(headColumn(glyphOf(26)), 3);
    EXPECT_LT(headColumn(glyphOf(27)), 4);
    EXPECT_GE(headColumn(glyphOf(27)), 0);
}

}  // namespace
}  // namespace machine
