// Rounding of game numbers to whole numbers.
#include "machine/rounding.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace machine {
namespace {

// Compares the two ways a float becomes a whole number: nearest rounds to an int with halves going
// away from zero, and wholePart rounds down but stays a float. The table pairs both results for
// ordinary values, and a separate test covers NaN, infinities and values beyond the int range.
struct RoundingCase {
    float value;
    int nearest;
    float whole;
};

void PrintTo(const RoundingCase& c, std::ostream* out) {
    *out << c.value;
}

class RoundingTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundingTest, NearestAndWholePart) {
    const RoundingCase& c = GetParam();
    EXPECT_EQ(nearest(c.value), c.nearest) << c.value;
    EXPECT_EQ(wholePart(c.value), c.whole) << c.value;
}

// Negative values separate the two: -2.4 is nearest to -2, but its whole part is -3. 8388607.5 is
// the largest float that still has a fraction.
INSTANTIATE_TEST_SUITE_P(Table, RoundingTest,
                         ::testing::Values(RoundingCase{0.0F, 0, 0.0F}, RoundingCase{0.4999F, 0, 0.0F},
                                           RoundingCase{0.5F, 1, 0.0F}, RoundingCase{1.5F, 2, 1.0F},
                                           RoundingCase{2.5F, 3, 2.0F}, RoundingCase{-0.5F, -1, -1.0F},
                                           RoundingCase{-2.5F, -3, -3.0F}, RoundingCase{-2.4F, -2, -3.0F},
                                           RoundingCase{199.7F, 200, 199.0F}, RoundingCase{-0.2F, 0, -1.0F},
                                           RoundingCase{8388607.5F, 8388608, 8388607.0F}));

TEST(Rounding, WildValuesStayInTheIntRange) {
    // Converting NaN or an out-of-range float to int is undefined in C++, so these cases need
    // fixed answers.
    EXPECT_EQ(nearest(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(nearest(-std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(nearest(std::numeric_limits<float>::infinity()), INT_MAX);
    EXPECT_EQ(nearest(-std::numeric_limits<float>::infinity()), INT_MIN);
    EXPECT_EQ(nearest(3.0e9F), INT_MAX);
    EXPECT_EQ(nearest(-3.0e9F), INT_MIN);
    // 2^31 is one more than INT_MAX and must be clamped, while -2^31 is exactly INT_MIN.
    EXPECT_EQ(nearest(2147483648.0F), INT_MAX);
    EXPECT_EQ(nearest(-2147483648.0F), INT_MIN);
    // The largest float below 2^31 still converts exactly.
    EXPECT_EQ(nearest(2147483520.0F), 2147483520);
}

}  // namespace
}  // namespace machine
