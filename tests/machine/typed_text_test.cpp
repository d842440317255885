// Typed text as key presses of the emulated keyboard, the rule every backend types by.
#include "machine/typed_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace machine {
namespace {

Key letter(char lower, bool shift) {
    return {Key::Kind::letter, static_cast<std::uint8_t>(lower), shift};
}
Key character(int code) {
    return {Key::Kind::character, static_cast<std::uint8_t>(code), false};
}

struct TextCase {
    const char* name;
    std::string utf8;
    bool shift;
    std::vector<Key> keys;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class TypedTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(TypedTextTest, TypesTheKeysOfTheText) {
    const TextCase& c = GetParam();
    const std::vector<Key> keys = keysOfText(c.utf8, c.shift);
    ASSERT_EQ(keys.size(), c.keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].kind, c.keys[i].kind);
        EXPECT_EQ(keys[i].code, c.keys[i].code);
        EXPECT_EQ(keys[i].shift, c.keys[i].shift);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedTextTest,
    testing::Values(
        // Letters are keys whatever case was typed: the emulated Caps Lock and Shift decide.
        TextCase{"lower", "a", false, {letter('a', false)}},
        TextCase{"upperFromDesktopCapsLock", "Q", false, {letter('q', false)}},
        TextCase{"shifted", "Az", true, {letter('a', true), letter('z', true)}},
        // An answer of digits, point, sign and comma comes through as the characters themselves.
        TextCase{"shot",
                 "45,-7.5",
                 false,
                 {character('4'), character('5'), character(','), character('-'), character('7'),
                  character('.'), character('5')}},
        TextCase{"shiftIgnoredForCharacters", "?", true, {character('?')}},
        // Characters beyond ASCII that the PC character set has: é is 130, £ is 156, ñ is 164.
        TextCase{
            "accented", "\xC3\xA9\xC2\xA3\xC3\xB1", false, {character(130), character(156), character(164)}},
        // Not in the PC character set: nothing is typed.
        TextCase{"euro", "\xE2\x82\xAC", false, {}},
        TextCase{"emoji", "x\xF0\x9F\x98\x80y", false, {letter('x', false), letter('y', false)}},
        // Control characters are not typing.
        TextCase{"controls", "\t\r\x7F\x1B", false, {}},
        // Malformed bytes are skipped one by one; what follows them still types.
        TextCase{"truncated", "\xC3", false, {}},
        TextCase{"strayContinuation", "\x80(", false, {character('(')}},
        TextCase{"overlong",
                 "\xC0\xAF"
                 "1",
                 false,
                 {character('1')}},
        TextCase{"surrogate",
                 "\xED\xA0\x80"
                 "2",
                 false,
                 {character('2')}},
        TextCase{"brokenSequence",
                 "\xE2\x82"
                 "3",
                 false,
                 {character('3')}}),
    [](const testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace machine
