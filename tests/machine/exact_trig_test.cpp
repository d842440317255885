// The game's sine and cosine against MPFR, for the arguments the game makes and across all floats.
#include "machine/exact_trig.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "machine/float_bits.h"
#include "state/battle_state.h"

namespace machine {
namespace {

// sin x and cos x correctly rounded to single precision, subnormals included, by MPFR.
class Exact {
public:
    Exact() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(-148);
        mpfr_set_emax(128);
        mpfr_inits2(24, x_, sin_, cos_, static_cast<mpfr_ptr>(nullptr));
    }
    ~Exact() {
        mpfr_clears(x_, sin_, cos_, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;

    void of(float x, float& sine, float& cosine) {
        mpfr_set_flt(x_, x, MPFR_RNDN);
        const int code = mpfr_sin_cos(sin_, cos_, x_, MPFR_RNDN);
        // The combined ternary: 1 above the exact value, 2 below, for the sine and (times 4) cosine.
        auto ternary = [](int part) { return part == 0 ? 0 : (part == 1 ? 1 : -1); };
        mpfr_subnormalize(sin_, ternary(code & 3), MPFR_RNDN);
        mpfr_subnormalize(cos_, ternary(code >> 2), MPFR_RNDN);
        sine = mpfr_get_flt(sin_, MPFR_RNDN);
        cosine = mpfr_get_flt(cos_, MPFR_RNDN);
    }

private:
    mpfr_exp_t emin_;
    mpfr_exp_t emax_;
    mpfr_t x_;
    mpfr_t sin_;
    mpfr_t cos_;
};

// Compares both functions with MPFR for every argument; reports the first few mismatches in full.
void expectExact(const std::vector<float>& arguments) {
    Exact exact;
    int mismatches = 0;
    for (const float x : arguments) {
        float sine = 0.0F;
        float cosine = 0.0F;
        exact.of(x, sine, cosine);
        const float gotSin = exactSin(x);
        const float gotCos = exactCos(x);
        if (bitsOf(gotSin) != bitsOf(sine) || bitsOf(gotCos) != bitsOf(cosine)) {
            ++mismatches;
            if (mismatches <= 10) {
                ADD_FAILURE() << std::hexfloat << "x " << x << ": sin " << gotSin << " (exact " << sine
                              << "), cos " << gotCos << " (exact " << cosine << ")";
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << arguments.size() << " arguments";
}

TEST(ExactTrig, EveryWholeDegreeOfALaunchWithinAThousandTurns) {
    // The flight takes the sine and cosine of the launch angle, a whole number of degrees when the
    // angle typed is one, times the angle factor.
    std::vector<float> arguments;
    for (int degrees = -360'000; degrees <= 360'000; ++degrees) {
        arguments.push_back(static_cast<float>(degrees) * state::degreesToRadians);
    }
    expectExact(arguments);
}

TEST(ExactTrig, EveryPhaseTheTerrainCanReach) {
    // Each curve adds 180 / (distance + 1) to its phase once per column, from −180 or from 0; the
    // distances run from 10 to 204, and no curve is longer than the field.
    std::vector<float> arguments;
    for (int divisor = 11; divisor <= 330; ++divisor) {
        const float step = 180.0F / static_cast<float>(divisor);
        for (const float start : {-180.0F, 0.0F}) {
            float phase = start;
            for (int column = 0; column < 330; ++column) {
                phase = phase + step;
                arguments.push_back(phase * state::degreesToRadians);
            }
        }
    }
    expectExact(arguments);
}

TEST(ExactTrig, RandomFloatsOfEveryExponent) {
    std::mt19937 generator(20261218);
    std::vector<float> arguments;
    while (arguments.size() < 400'000) {
        const float x = floatOf(static_cast<std::uint32_t>(generator()));
        if (x == x && x - x == 0.0F) {
            arguments.push_back(x);
        }
    }
    expectExact(arguments);
}

TEST(ExactTrig, FloatsNearestToMultiplesOfAQuarterTurn) {
    // Where the reduction cancels most: the floats next to k × π/2, small and huge.
    mpfr_t value;
    mpfr_init2(value, 300);
    std::vector<float> arguments;
    auto around = [&](float x) {
        for (int d = -2; d <= 2; ++d) {
            const float near = floatOf(bitsOf(x) + static_cast<std::uint32_t>(d));
            if (near - near == 0.0F) {
                arguments.push_back(near);
            }
        }
    };
    for (long k = 1; k <= 20'000; ++k) {
        mpfr_const_pi(value, MPFR_RNDN);
        mpfr_mul_si(value, value, k, MPFR_RNDN);
        mpfr_div_2ui(value, value, 1, MPFR_RNDN);
        around(mpfr_get_flt(value, MPFR_RNDN));
    }
    for (int exponent = 0; exponent <= 126; ++exponent) {
        for (long k = 1; k <= 40; ++k) {
            mpfr_const_pi(value, MPFR_RNDN);
            mpfr_mul_si(value, value, k, MPFR_RNDN);
            mpfr_mul_2si(value, value, exponent, MPFR_RNDN);
            around(mpfr_get_flt(value, MPFR_RNDN));
        }
    }
    mpfr_clear(value);
    expectExact(arguments);
}

TEST(ExactTrig, ResultsClosestToHalfwayBetweenTwoFloats) {
    // Floats whose sine or cosine lies within a few units of a double's last place of halfway
    // between two floats (found by a scan of all floats): only the precise path rounds them right.
    constexpr std::array<float, 29> kHardest = {
        0x1.33333p+13F,   0x1.487e0cp+103F, 0x1.e35bc6p+7F,  0x1.95f654p+44F, 0x1.411b04p+63F,
        0x1.524856p+80F,  0x1.e7061ep-2F,   0x1.515766p+12F, 0x1.6ad26ep+32F, 0x1.5bad12p+60F,
        0x1.bf908ep+68F,  0x1.8d9d8p+73F,   0x1.79dd1ep+75F, 0x1.e68b32p+91F, 0x1.a3eda6p+116F,
        0x1.b559b6p+117F, 0x1.02f61p+118F,  0x1.887814p+51F, 0x1.3170fp+63F,  0x1.2b9622p+67F,
        0x1.96344ep+117F, 0x1p-12F,         0x1.20ffccp-7F,  0x1.ca46bap+44F, 0x1.4555p+51F,
        0x1.e072ecp+67F,  0x1.119ae6p+115F, 0x1.a8872ap-11F, 0x1.8f219cp+5F};
    std::vector<float> arguments;
    for (const float x : kHardest) {
        arguments.push_back(x);
        arguments.push_back(-x);
    }
    expectExact(arguments);
}

TEST(ExactTrig, ZerosSubnormalsAndTheEdgesOfTheRange) {
    std::vector<float> arguments = {0.0F,
                                    -0.0F,
                                    std::numeric_limits<float>::denorm_min(),
                                    -std::numeric_limits<float>::denorm_min(),
                                    floatOf(0x007FFFFFU),
                                    std::numeric_limits<float>::min(),
                                    std::numeric_limits<float>::max(),
                                    -std::numeric_limits<float>::max(),
                                    floatOf(bitsOf(0x1p-12F) - 1U),
                                    0x1p-12F,
                                    0.785398F,
                                    floatOf(bitsOf(0.785398F) + 1U),
                                    0x1p25F,
                                    floatOf(bitsOf(0x1p25F) - 1U)};
    std::mt19937 generator(7);
    for (int i = 0; i < 2000; ++i) {
        const std::uint32_t subnormal = static_cast<std::uint32_t>(generator()) & 0x807FFFFFU;
        arguments.push_back(floatOf(subnormal));
    }
    expectExact(arguments);
}

TEST(ExactTrig, InfinitiesAndNaNGiveNaN) {
    for (const float x :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
          std::numeric_limits<float>::signaling_NaN(), floatOf(0x7F800001U), floatOf(0xFFFFFFFFU)}) {
        const float sine = exactSin(x);
        const float cosine = exactCos(x);
        EXPECT_NE(sine, sine) << bitsOf(x);
        EXPECT_NE(cosine, cosine) << bitsOf(x);
    }
}

}  // namespace
}  // namespace machine
