// Reading numbers out of typed text.
#include "machine/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace machine {
namespace {

// Feeds typed text to two readers and checks them against one table. leadingNumber takes the
// number at the start of the text and gives 0 when there is none; wholeNumber also reports whether
// the entire text was acceptable, and when it was, both must agree on the value. Too large a
// number reads as infinity, which the table names through this constant.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct NumberCase {
    std::string text;
    float leading;  // leadingNumber
    bool whole;     // wholeNumber accepts it
};

// The quotes make leading and trailing blanks visible in a failure message.
void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTest, ReadsLikeTheClassicReader) {
    const NumberCase& c = GetParam();
    const float leading = leadingNumber(c.text);
    EXPECT_EQ(leading, c.leading);
    // -0.0F compares equal to 0.0F, so the comparison above cannot notice a negative zero from
    // "-0"; the sign bit has to be tested separately.
    EXPECT_FALSE(std::signbit(leading) && leading == 0.0F) << "negative zero";
    // This start value matches no row of the table, so a reader that accepts the text without
    // storing a number fails the comparison below.
    float value = -12345.0F;
    EXPECT_EQ(wholeNumber(c.text, value), c.whole);
    if (c.whole) {
        EXPECT_EQ(value, c.leading);
    }
}

// Blanks around a number are accepted, but one inside ends it: "4 5" leads with 4 and is refused
// as a whole. D works as an exponent letter like E. An exponent without digits counts as 1, so
// "1e" is accepted, yet "1ex" leaves an x over and is refused. Empty text is an accepted 0,
// whereas a lone sign or point is not.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextTest,
    ::testing::Values(
        NumberCase{"45", 45.0F, true}, NumberCase{"  45  ", 45.0F, true}, NumberCase{" 45abc", 45.0F, false},
        NumberCase{"-12.5", -12.5F, true}, NumberCase{"+7", 7.0F, true}, NumberCase{".5", 0.5F, true},
        NumberCase{"5.", 5.0F, true}, NumberCase{"-.25", -0.25F, true}, NumberCase{"0.1", 0.1F, true},
        NumberCase{"1E3", 1000.0F, true}, NumberCase{"1e-2", 0.01F, true}, NumberCase{"2.5E+2", 250.0F, true},
        NumberCase{"1D3", 1000.0F, true}, NumberCase{"1d-1", 0.1F, true}, NumberCase{"1e", 1.0F, true},
        NumberCase{"1e+", 1.0F, true}, NumberCase{"1ex", 1.0F, false}, NumberCase{"1E39", kInfinity, true},
        NumberCase{"-1E39", -kInfinity, true}, NumberCase{"1E-60", 0.0F, true},
        NumberCase{"1E99999999999999999999", kInfinity, true},
        NumberCase{"3.4028235E38", 3.4028235E38F, true}, NumberCase{"-0", 0.0F, true},
        NumberCase{"-0.000", 0.0F, true}, NumberCase{"0000000000000000000000000000000000000042", 42.0F, true},
        NumberCase{"1234567890123456789012345678901234567890", kInfinity, true},
        NumberCase{"0.1234567890123456789012345678901234567890", 0.1234567890123456789012345678901234567890F,
                   true},
        NumberCase{"12345678901234567890.12345678901234567890", 12345678901234567890.12345678901234567890F,
                   true},
        NumberCase{"", 0.0F, true}, NumberCase{"   ", 0.0F, true}, NumberCase{"+", 0.0F, false},
        NumberCase{"-", 0.0F, false}, NumberCase{".", 0.0F, false}, NumberCase{"E5", 0.0F, false},
        NumberCase{"abc", 0.0F, false}, NumberCase{"nan", 0.0F, false}, NumberCase{"inf", 0.0F, false},
        NumberCase{"infinity", 0.0F, false}, NumberCase{"0x1A", 0.0F, false}, NumberCase{"1,2", 1.0F, false},
        NumberCase{"--5", 0.0F, false}, NumberCase{"4 5", 4.0F, false}, NumberCase{"\t9", 9.0F, true}));

TEST(NumberText, NaNNeverComesOut) {
    // Infinity is a permitted result here, as for "1e99999"; the one thing ruled out is NaN, which
    // would compare unequal even to itself.
    for (const char* text : {"nan", "NaN", "-nan", "+inf", "1e99999", "-1e99999"}) {
        EXPECT_FALSE(std::isnan(leadingNumber(text))) << text;
    }
}

}  // namespace
}  // namespace machine
