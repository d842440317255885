// The plain print format of numbers and "#" fields.
#include "machine/number_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace machine {
namespace {

// Runs two tables of numbers through the two print formats and compares the exact text, blanks
// included. plainNumber writes a blank or a minus in front and a blank behind, while usingField
// rounds to a whole number and fits it into a run of "#" signs. Each table row becomes a test of
// its own through GoogleTest's value parameters.
struct FormatCase {
    float value;
    const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FormatCase; a failing row then shows its value and text instead of raw bytes.
void PrintTo(const FormatCase& format, std::ostream* out) {
    *out << format.value << " as \"" << format.text << '"';
}

class PlainNumbers : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PlainNumbers, PrintLikeClassicBasic) {
    EXPECT_EQ(plainNumber(GetParam().value), GetParam().text) << GetParam().value;
}

// The rows sit on both sides of the limit of seven digits. 9999999 still prints in full, but
// 10000000 needs an eighth digit and becomes 1E+07. Small values follow the same limit: 1.0e-7
// fits in seven decimals as .0000001, while 1.5e-7 would need eight and becomes 1.5E-07. Negative
// zero prints without its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainNumbers,
    ::testing::Values(FormatCase{100.0F, " 100 "}, FormatCase{-5.0F, "-5 "}, FormatCase{0.5F, " .5 "},
                      FormatCase{0.0F, " 0 "}, FormatCase{-0.0F, " 0 "}, FormatCase{-0.25F, "-.25 "},
                      FormatCase{3.14159265F, " 3.141593 "}, FormatCase{1.0F / 3.0F, " .3333333 "},
                      FormatCase{1234567.0F, " 1234567 "}, FormatCase{9999999.0F, " 9999999 "},
                      FormatCase{10000000.0F, " 1E+07 "}, FormatCase{12345678.0F, " 1.234568E+07 "},
                      FormatCase{1.0e30F, " 1E+30 "}, FormatCase{-2.5e-12F, "-2.5E-12 "},
                      FormatCase{1.0e-7F, " .0000001 "}, FormatCase{1.5e-7F, " 1.5E-07 "},
                      FormatCase{1.0e-8F, " 1E-08 "}, FormatCase{0.001F, " .001 "},
                      FormatCase{45.5F, " 45.5 "}, FormatCase{-123.456F, "-123.456 "},
                      FormatCase{1.0e6F, " 1000000 "},
                      FormatCase{std::numeric_limits<float>::infinity(), " Inf "},
                      FormatCase{-std::numeric_limits<float>::infinity(), "-Inf "},
                      FormatCase{std::numeric_limits<float>::quiet_NaN(), " NaN "}));

struct FieldCase {
    const char* format;
    float value;
    const char* text;
};

void PrintTo(const FieldCase& field, std::ostream* out) {
    *out << field.value << " in \"" << field.format << "\" as \"" << field.text << '"';
}

class HashFields : public ::testing::TestWithParam<FieldCase> {};

// 2.5 tells the rounding rules apart: rounding halves to even would give 2, but 3 is expected.
TEST_P(HashFields, RoundHalvesAwayFromZeroAndAlignRight) {
    const FieldCase& field = GetParam();
    EXPECT_EQ(usingField(field.format, field.value), field.text) << field.format << " " << field.value;
}

// A number wider than its field is printed whole behind a "%". The width is judged after rounding,
// so 999.4 fits "###" as 999 while 999.5 becomes %1000. A minus sign takes up a column too, which
// is why -10 overflows "##".
INSTANTIATE_TEST_SUITE_P(Table, HashFields,
                         ::testing::Values(FieldCase{"###", 45.5F, " 46"}, FieldCase{"###", 45.49F, " 45"},
                                           FieldCase{"###", -45.5F, "-46"}, FieldCase{"###", 2.5F, "  3"},
                                           FieldCase{"###", 0.4F, "  0"}, FieldCase{"###", 999.4F, "999"},
                                           FieldCase{"###", 999.5F, "%1000"}, FieldCase{"##", -10.0F, "%-10"},
                                           FieldCase{"#####", 7.0F, "    7"}, FieldCase{"#", 9.0F, "9"},
                                           FieldCase{"###", 1.0e30F, "%1E+30"},
                                           FieldCase{"###", std::numeric_limits<float>::infinity(), "%Inf"},
                                           FieldCase{"MEN ###", 100.0F, "MEN 100"}));

}  // namespace
}  // namespace machine
