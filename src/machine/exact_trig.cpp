// Sine and cosine correctly rounded to single precision: a fast double evaluation, and a
// double-double one for the rare results that lie too close to halfway between two floats.
#include "machine/exact_trig.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "machine/float_bits.h"

namespace machine {

namespace {

// The bits of 2/π after the binary point, 32 to a word, most significant first.
constexpr std::array<std::uint32_t, 14> kTwoOverPiBits = {
    0xA2F9836EU, 0x4E441529U, 0xFC2757D1U, 0xF534DDC0U, 0xDB629599U, 0x3C439041U, 0xFE5163ABU,
    0xDEBBC561U, 0xB7246E3AU, 0x424DD2E0U, 0x06492EEAU, 0x09D1921CU, 0xFE1DEB1CU, 0xB129A73EU};

// π/2 in three parts: the first two short enough that k times them is exact for every k the
// direct reduction meets (k < 2^25), the third the rest of a double's worth.
constexpr double kPiOver2Part1 = 0x1.921fb54p+0;
constexpr double kPiOver2Part2 = 0x1.10b461p-30;
constexpr double kPiOver2Part3 = 0x1.a62633145c06ep-58;
// π/2 as a double-double, and 2/π rounded to a double.
constexpr double kPiOver2High = 0x1.921fb54442d18p+0;
constexpr double kPiOver2Low = 0x1.1a62633145c07p-54;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// Below this the sine is x itself and the cosine 1, once rounded: x²/6 and x²/2 stay under half
// a unit in the last place.
constexpr float kTiny = 0x1p-12F;
// Up to here the argument is reduced with the three parts of π/2; beyond, with the bits of 2/π.
constexpr float kDirectLimit = 0x1p25F;
// Up to here no reduction is needed at all.
constexpr float kQuarterPi = 0.785398F;

// How close, in units of the double result's last place, the fast result may come to halfway
// between two floats before the precise path decides. The fast path errs by a few units at most.
constexpr std::uint64_t kHalfwayMargin = 64;

// 32 bits of 2/π starting with bit `first` (bit 1 is the first after the point; bits before it
// are 0).
std::uint32_t twoOverPiWord(int first) {
    if (first < 1) {
        const int zeros = 1 - first;
        return zeros >= 32 ? 0U : kTwoOverPiBits[0] >> static_cast<unsigned>(zeros);
    }
    const auto index = static_cast<std::size_t>((first - 1) / 32);
    const auto shift = static_cast<unsigned>((first - 1) % 32);
    if (shift == 0) {
        return kTwoOverPiBits[index];
    }
    return (kTwoOverPiBits[index] << shift) | (kTwoOverPiBits[index + 1] >> (32U - shift));
}

constexpr int kFixedWords = 6;  // 192 bits: 2 whole bits of the quarter turns, 190 of fraction

// |x| × 2/π modulo 4, in quarter turns: the nearest whole number of quarter turns (mod 4) and the
// rest, a fraction in [−1/2, 1/2] as a 190-bit magnitude with its sign. The error is below 2^−160.
struct QuarterTurns {
    unsigned quadrant = 0;
    bool negative = false;
    std::array<std::uint32_t, kFixedWords> magnitude{};  // most significant first, 2^−32 per step
};

QuarterTurns quarterTurns(std::uint32_t absBits) {
    const auto biased = static_cast<int>(absBits >> 23U);
    std::uint32_t significand = absBits & 0x7FFFFFU;
    int exponent = -149;  // |x| = significand × 2^exponent
    if (biased != 0) {
        significand |= 0x800000U;
        exponent = biased - 150;
    }
    // Bits of 2/π whose product with the whole significand is a multiple of 4 are left out; the
    // 192 bits from there on give |x| × 2/π mod 4 with 2 whole bits.
    std::array<std::uint32_t, kFixedWords> product{};
    std::uint64_t carry = 0;
    for (int j = kFixedWords - 1; j >= 0; --j) {
        const std::uint64_t word = twoOverPiWord(exponent - 1 + 32 * j);
        const std::uint64_t sum = word * significand + carry;
        product[static_cast<std::size_t>(j)] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32U;
    }
    QuarterTurns turns;
    turns.quadrant = product[0] >> 30U;
    product[0] &= 0x3FFFFFFFU;
    if ((product[0] >> 29U) != 0) {
        // Half a quarter turn or more: count the next quarter turn and keep 1 − fraction, negative.
        turns.quadrant = (turns.quadrant + 1U) & 3U;
        turns.negative = true;
        std::uint64_t borrow = 0;
        for (int j = kFixedWords - 1; j >= 0; --j) {
            const std::uint64_t top = (j == 0) ? 0x40000000ULL : 0;
            const std::uint64_t difference = top - product[static_cast<std::size_t>(j)] - borrow;
            product[static_cast<std::size_t>(j)] = static_cast<std::uint32_t>(difference);
            borrow = (difference >> 63U) & 1U;
        }
    }
    turns.magnitude = product;
    return turns;
}

// The value of word j of a fixed-point magnitude with 2 whole bits: word × 2^(−30 − 32j).
double wordValue(std::uint32_t word, int j) {
    constexpr std::array<double, kFixedWords> kScales = {0x1p-30,  0x1p-62,  0x1p-94,
                                                         0x1p-126, 0x1p-158, 0x1p-190};
    return static_cast<double>(word) * kScales[static_cast<std::size_t>(j)];
}

// --- the fast path, in double ---

struct Reduced {
    unsigned quadrant = 0;
    double r = 0.0;  // in [−π/4, π/4], a little beyond at most
};

Reduced reduceFast(float ax) {
    if (ax <= kQuarterPi) {
        return {0, static_cast<double>(ax)};
    }
    if (ax < kDirectLimit) {
        const double x = static_cast<double>(ax);
        // k < 2^25: k × part 1 and k × part 2 are exact, and x − k × part 1 cancels exactly.
        double k = x * kTwoOverPi + 0.5;
        k = static_cast<double>(static_cast<std::int64_t>(k));
        const double r = ((x - k * kPiOver2Part1) - k * kPiOver2Part2) - k * kPiOver2Part3;
        return {static_cast<unsigned>(static_cast<std::int64_t>(k) & 3), r};
    }
    const QuarterTurns turns = quarterTurns(bitsOf(ax));
    double fraction = 0.0;
    for (int j = 2; j >= 0; --j) {
        fraction += wordValue(turns.magnitude[static_cast<std::size_t>(j)], j);
    }
    const double r = fraction * kPiOver2High;
    return {turns.quadrant, turns.negative ? -r : r};
}

// Taylor series of sin r and cos r for |r| ≤ π/4, enough terms for a double.
double sinSeries(double r) {
    const double z = r * r;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = p * z - 1.0 / 1307674368000.0;   // 1/15!
    p = p * z + 1.0 / 6227020800.0;      // 1/13!
    p = p * z - 1.0 / 39916800.0;        // 1/11!
    p = p * z + 1.0 / 362880.0;          // 1/9!
    p = p * z - 1.0 / 5040.0;            // 1/7!
    p = p * z + 1.0 / 120.0;             // 1/5!
    p = p * z - 1.0 / 6.0;               // 1/3!
    return r + r * z * p;
}

double cosSeries(double r) {
    const double z = r * r;
    double p = -1.0 / 6402373705728000.0;  // 1/18!
    p = p * z + 1.0 / 20922789888000.0;    // 1/16!
    p = p * z - 1.0 / 87178291200.0;       // 1/14!
    p = p * z + 1.0 / 479001600.0;         // 1/12!
    p = p * z - 1.0 / 3628800.0;           // 1/10!
    p = p * z + 1.0 / 40320.0;             // 1/8!
    p = p * z - 1.0 / 720.0;               // 1/6!
    p = p * z + 1.0 / 24.0;                // 1/4!
    return (1.0 - 0.5 * z) + z * z * p;
}

// sin (or cos, with the quadrant one further) of r plus `quadrant` quarter turns. Both series are
// worked out and one is chosen, which costs less than a branch on a quadrant that cannot be guessed.
double onCircle(unsigned quadrant, double r) {
    const double sine = sinSeries(r);
    const double cosine = cosSeries(r);
    const double value = (quadrant & 1U) != 0 ? cosine : sine;
    return (quadrant & 2U) != 0 ? -value : value;
}

// True when y, whose error is a few units in its last place, might round to either of two floats.
bool nearHalfway(double y) {
    // A float keeps 24 of the double's 53 significant bits; halfway is the 29 bits below 10…0.
    const std::uint64_t below = bitsOf(y) & ((1ULL << 29U) - 1U);
    const std::uint64_t half = 1ULL << 28U;
    const std::uint64_t distance = below > half ? below - half : half - below;
    return distance <= kHalfwayMargin;
}

// --- the precise path, in double-double (about 104 bits) ---

struct Twin {
    double hi = 0.0;
    double lo = 0.0;
};

Twin twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double err = (a - (s - bb)) + (b - bb);
    return {s, err};
}

Twin quickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

Twin split(double a) {
    const double t = 134217729.0 * a;  // 2^27 + 1
    const double hi = t - (t - a);
    return {hi, a - hi};
}

Twin twoProduct(double a, double b) {
    const double p = a * b;
    const Twin as = split(a);
    const Twin bs = split(b);
    const double err = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, err};
}

Twin add(Twin a, Twin b) {
    const Twin s = twoSum(a.hi, b.hi);
    const Twin t = twoSum(a.lo, b.lo);
    Twin u = quickTwoSum(s.hi, s.lo + t.hi);
    u = quickTwoSum(u.hi, u.lo + t.lo);
    return u;
}

Twin multiply(Twin a, Twin b) {
    const Twin p = twoProduct(a.hi, b.hi);
    return quickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

Twin divide(Twin a, double d) {
    const double q1 = a.hi / d;
    const Twin p = twoProduct(q1, d);
    const Twin rest = add(a, {-p.hi, -p.lo});
    const double q2 = rest.hi / d;
    return quickTwoSum(q1, q2);
}

Twin negate(Twin a) {
    return {-a.hi, -a.lo};
}

Twin reducePrecise(float ax, unsigned& quadrant) {
    if (ax <= kQuarterPi) {
        quadrant = 0;
        return {static_cast<double>(ax), 0.0};
    }
    const QuarterTurns turns = quarterTurns(bitsOf(ax));
    Twin fraction;
    for (int j = kFixedWords - 1; j >= 0; --j) {
        fraction = add(fraction, {wordValue(turns.magnitude[static_cast<std::size_t>(j)], j), 0.0});
    }
    const Twin r = multiply(fraction, {kPiOver2High, kPiOver2Low});
    quadrant = turns.quadrant;
    return turns.negative ? negate(r) : r;
}

// The series of sin r (first = 1) or cos r (first = 0), term by term until the terms vanish.
Twin seriesPrecise(Twin r, int first) {
    const Twin z = multiply(r, r);
    Twin term = first == 1 ? r : Twin{1.0, 0.0};
    Twin sum = term;
    for (int n = first; n < 40; n += 2) {
        term = divide(multiply(term, z), -static_cast<double>((n + 1) * (n + 2)));
        sum = add(sum, term);
        if (term.hi == 0.0 ||
            (term.hi < 0.0 ? -term.hi : term.hi) < 0x1p-112 * (sum.hi < 0 ? -sum.hi : sum.hi)) {
            break;
        }
    }
    return sum;
}

Twin onCirclePrecise(unsigned quadrant, Twin r) {
    switch (quadrant & 3U) {
        case 0:
            return seriesPrecise(r, 1);
        case 1:
            return seriesPrecise(r, 0);
        case 2:
            return negate(seriesPrecise(r, 1));
        default:
            return negate(seriesPrecise(r, 0));
    }
}

// The float nearest to hi + lo.
float roundTwin(Twin y) {
    float f = static_cast<float>(y.hi);
    const double rest = (y.hi - static_cast<double>(f)) + y.lo;
    if (rest == 0.0) {
        return f;
    }
    // The neighbour of f on the side of the rest, and halfway to it.
    const std::uint32_t bits = bitsOf(f);
    const bool awayFromZero = (rest > 0.0) == (f > 0.0F);
    const float neighbour = floatOf(awayFromZero ? bits + 1U : bits - 1U);
    const double halfway = (static_cast<double>(neighbour) - static_cast<double>(f)) * 0.5;
    const bool beyond = rest > 0.0 ? rest > halfway : rest < halfway;
    if (beyond) {
        f = neighbour;
    }
    return f;
}

float evaluate(float x, bool cosine) {
    const std::uint32_t bits = bitsOf(x);
    const std::uint32_t absBits = bits & 0x7FFFFFFFU;
    const bool negative = (bits >> 31U) != 0;
    if (absBits >= 0x7F800000U) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    const float ax = floatOf(absBits);
    if (ax < kTiny) {
        return cosine ? 1.0F : x;
    }
    // cos x is sin x a quarter turn on; sin(−x) = −sin x and cos(−x) = cos x.
    const unsigned shift = cosine ? 1U : 0U;
    const bool flip = negative && !cosine;

    const Reduced fast = reduceFast(ax);
    const double y = onCircle(fast.quadrant + shift, fast.r);
    float result = 0.0F;
    if (!nearHalfway(y)) {
        result = static_cast<float>(y);
    } else {
        unsigned quadrant = 0;
        const Twin r = reducePrecise(ax, quadrant);
        result = roundTwin(onCirclePrecise(quadrant + shift, r));
    }
    return flip ? -result : result;
}

}  // namespace

float exactSin(float x) {
    return evaluate(x, false);
}

float exactCos(float x) {
    return evaluate(x, true);
}

}  // namespace machine
