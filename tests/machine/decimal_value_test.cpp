// Decimal numbers turned into the nearest float, halfway cases and the ends of the range included.
#include "machine/decimal_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "machine/float_bits.h"
#include "machine/number_text.h"

namespace machine {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct DecimalCase {
    const char* text;  // as typed
    float nearest;
};

void PrintTo(const DecimalCase& c, std::ostream* out) {
    *out << c.text;
}

class DecimalValueTest : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(DecimalValueTest, RoundsTheExactValueOnce) {
    const DecimalCase& c = GetParam();
    const float value = leadingNumber(c.text);
    EXPECT_EQ(bitsOf(value), bitsOf(c.nearest)) << std::hexfloat << value << " instead of " << c.nearest;
}

INSTANTIATE_TEST_SUITE_P(
    Halfway, DecimalValueTest,
    ::testing::Values(
        // 2^24 + 1 lies halfway between 2^24 and 2^24 + 2: the even one; just above it, the upper.
        DecimalCase{"16777217", 0x1p24F}, DecimalCase{"16777219", 0x1.000004p24F},
        DecimalCase{"16777217.00000000000000000000000000000001", 0x1.000002p24F},
        DecimalCase{"16777218.99999999999999999999999999999999", 0x1.000002p24F},
        // 1 + 2^−24, exactly halfway above 1, and the digits either side of it.
        DecimalCase{"1.000000059604644775390625", 1.0F},
        DecimalCase{"1.0000000596046447753906250000000001", 0x1.000002p0F},
        DecimalCase{"1.000000059604644775390624999999999999", 1.0F},
        // Halfway between 0.1 (odd) and the float above it: the even one above.
        DecimalCase{"0.1000000052154064178466796875", 0x1.99999cp-4F},
        DecimalCase{"0.10000000521540641784667968749999999999", 0x1.99999ap-4F},
        DecimalCase{"-0.1000000052154064178466796875", -0x1.99999cp-4F}));

INSTANTIATE_TEST_SUITE_P(
    EndsOfTheRange, DecimalValueTest,
    ::testing::Values(
        // Halfway between the largest float and 2^128 rounds to the even 2^128: an infinity.
        DecimalCase{"340282356779733661637539395458142568448", kInfinity},
        DecimalCase{"340282356779733661637539395458142568447.9999", 0x1.fffffep127F},
        DecimalCase{"3.4028235677973366E38", 0x1.fffffep127F}, DecimalCase{"3.40282357E38", kInfinity},
        DecimalCase{"-3.40282357E38", -kInfinity}, DecimalCase{"3.4028234664E38", 0x1.fffffep127F},
        // Half the smallest subnormal rounds to the even 0; a hair above it, to the subnormal.
        DecimalCase{
            "7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094"
            "181060791015625E-46",
            0.0F},
        DecimalCase{"7.0064923216240853546186479164495806564E-46", 0.0F},
        DecimalCase{"7.0064923216240853546186479164495806565E-46", 0x1p-149F},
        DecimalCase{"1.40129846432481707092372958328991613128E-45", 0x1p-149F},
        DecimalCase{"1E-45", 0x1p-149F}, DecimalCase{"3E-45", 0x1p-148F},
        // Halfway between the largest subnormal and the smallest normal: the even, normal one.
        DecimalCase{
            "1.175494280757364291727882991035766513322858992758990427682963118425003064965173038558532"
            "4256680905818939208984375E-38",
            0x1p-126F},
        DecimalCase{"1.17549428075736429172788299103576651332E-38", 0x1.fffffcp-127F},
        DecimalCase{"0.000000000000000000000000000000000000000000000001", 0.0F},
        DecimalCase{"1234567890123456789012345678901234567890E-40",
                    0.1234567890123456789012345678901234567890F}));

TEST(DecimalValue, AgreesWithTheCompilersReadingOfRandomLongNumbers) {
    // Random 9- to 40-digit mantissas with exponents across the range, each compared with the value
    // the compiler's own exact reader gives the same text (strtof, correctly rounded in glibc).
    std::mt19937 generator(12);
    for (int i = 0; i < 20000; ++i) {
        std::string digits;
        const int length = 9 + static_cast<int>(generator() % 32);
        for (int d = 0; d < length; ++d) {
            digits.push_back(static_cast<char>('0' + generator() % 10));
        }
        const long power = static_cast<long>(generator() % 100) - 80;
        const std::string text = digits + "E" + std::to_string(power);
        const float reference = std::strtof(text.c_str(), nullptr);
        EXPECT_EQ(bitsOf(nearestFloat(digits, power)), bitsOf(reference)) << text;
    }
}

TEST(DecimalValue, ZerosAndTheirPlaces) {
    EXPECT_EQ(nearestFloat("", 5), 0.0F);
    EXPECT_EQ(nearestFloat("0000", 40), 0.0F);
    EXPECT_EQ(nearestFloat("000125", -3), 0.125F);
    EXPECT_EQ(nearestFloat("1250000", -7), 0.125F);
    EXPECT_EQ(nearestFloat("1", 38), 1E38F);
    EXPECT_EQ(nearestFloat("1", 39), kInfinity);
    EXPECT_EQ(nearestFloat("10", 38), kInfinity);
    EXPECT_EQ(nearestFloat("1", -46), 0.0F);
    EXPECT_EQ(nearestFloat(std::string(250, '9'), -250), 1.0F);
}

}  // namespace
}  // namespace machine
