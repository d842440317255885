// The float nearest to a decimal number: the exact quotient of two whole numbers, rounded once.
#include "machine/decimal_value.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace machine {

namespace {

// A whole number of any size: 32-bit limbs, least significant first, no leading zero limbs.
class Whole {
public:
    explicit Whole(std::uint32_t value = 0) {
        if (value != 0) {
            limbs_.push_back(value);
        }
    }

    bool isZero() const { return limbs_.empty(); }

    void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32U;
        }
        if (carry != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(carry));
        }
    }

    void shiftLeft(long bits) {
        if (isZero() || bits <= 0) {
            return;
        }
        const auto whole = static_cast<std::size_t>(bits / 32);
        const auto part = static_cast<unsigned>(bits % 32);
        limbs_.insert(limbs_.begin(), whole, 0U);
        if (part != 0) {
            std::uint32_t carry = 0;
            for (std::size_t i = whole; i < limbs_.size(); ++i) {
                const std::uint32_t limb = limbs_[i];
                limbs_[i] = (limb << part) | carry;
                carry = limb >> (32U - part);
            }
            if (carry != 0) {
                limbs_.push_back(carry);
            }
        }
    }

    void shiftRightOne() {
        std::uint32_t carry = 0;
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            const std::uint32_t limb = limbs_[i];
            limbs_[i] = (limb >> 1U) | carry;
            carry = limb << 31U;
        }
        trim();
    }

    long bitLength() const {
        if (isZero()) {
            return 0;
        }
        long bits = static_cast<long>(limbs_.size() - 1) * 32;
        for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1U) {
            ++bits;
        }
        return bits;
    }

    // −1, 0 or 1 as this is below, equal to or above other.
    int compare(const Whole& other) const {
        if (limbs_.size() != other.limbs_.size()) {
            return limbs_.size() < other.limbs_.size() ? -1 : 1;
        }
        for (std::size_t i = limbs_.size(); i-- > 0;) {
            if (limbs_[i] != other.limbs_[i]) {
                return limbs_[i] < other.limbs_[i] ? -1 : 1;
            }
        }
        return 0;
    }

    // this − other, for other not above this.
    void subtract(const Whole& other) {
        std::uint64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            const std::uint64_t take = (i < other.limbs_.size() ? other.limbs_[i] : 0U) + borrow;
            const std::uint64_t limb = limbs_[i];
            borrow = limb < take ? 1 : 0;
            limbs_[i] = static_cast<std::uint32_t>(limb + (borrow << 32U) - take);
        }
        trim();
    }

private:
    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) {
            limbs_.pop_back();
        }
    }

    std::vector<std::uint32_t> limbs_;
};

// Decimal powers beyond these give an infinity or 0 whatever the digits (at most 255 of them).
constexpr long kHighestPower = 39;  // 10^39 is beyond the largest float, about 3.4 × 10^38
constexpr long kLowestPower = -47;  // below 10^−46, less than half the smallest subnormal 2^−149
constexpr int kQuotientBits = 60;   // bits worked out before rounding to a float's 24
constexpr int kFloatBits = 24;
constexpr int kSmallestExponent = -149;  // the weight of the last bit of a subnormal

}  // namespace

float nearestFloat(std::string_view digits, long power) {
    // Leading zeros count for nothing; trailing zeros move into the power.
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    digits.remove_prefix(first);
    if (digits.empty()) {
        return 0.0F;
    }
    const std::size_t last = digits.find_last_not_of('0');
    power += static_cast<long>(digits.size() - 1 - last);
    digits = digits.substr(0, last + 1);
    const long leadingPower = power + static_cast<long>(digits.size()) - 1;
    if (leadingPower >= kHighestPower) {
        return std::numeric_limits<float>::infinity();
    }
    if (leadingPower < kLowestPower) {
        return 0.0F;
    }

    // The value is numerator / denominator exactly.
    Whole numerator;
    for (const char digit : digits) {
        numerator.multiplyAdd(10, static_cast<std::uint32_t>(digit - '0'));
    }
    Whole denominator(1);
    for (long i = 0; i < (power >= 0 ? power : -power); ++i) {
        (power >= 0 ? numerator : denominator).multiplyAdd(10, 0);
    }

    // quotient = floor(numerator × 2^scale / denominator) with kQuotientBits or one more bits;
    // the value is (quotient + a rest) × 2^−scale, and `inexact` says whether the rest is non-zero.
    const long scale = kQuotientBits - (numerator.bitLength() - denominator.bitLength());
    if (scale >= 0) {
        numerator.shiftLeft(scale);
    } else {
        denominator.shiftLeft(-scale);
    }
    constexpr int kTopShift = kQuotientBits + 1;
    Whole shifted = denominator;
    shifted.shiftLeft(kTopShift);
    std::uint64_t quotient = 0;
    for (int bit = kTopShift; bit >= 0; --bit) {
        if (numerator.compare(shifted) >= 0) {
            numerator.subtract(shifted);
            quotient |= 1ULL << static_cast<unsigned>(bit);
        }
        shifted.shiftRightOne();
    }
    const bool inexact = !numerator.isZero();

    // Round at the float's last bit: its 24th significant bit, or the subnormal grid 2^−149.
    int quotientBits = 0;
    for (std::uint64_t q = quotient; q != 0; q >>= 1U) {
        ++quotientBits;
    }
    const long dropped = std::max<long>(quotientBits - kFloatBits, scale + kSmallestExponent);
    if (dropped > quotientBits) {
        return 0.0F;  // below half the smallest subnormal
    }
    const auto drop = static_cast<unsigned>(dropped);
    std::uint64_t kept = quotient >> drop;  // drop lies between 36 and 61
    const std::uint64_t rest = quotient & ((1ULL << drop) - 1U);
    const std::uint64_t half = 1ULL << (drop - 1U);
    if (rest > half || (rest == half && (inexact || (kept & 1U) != 0))) {
        ++kept;
    }
    // kept has at most 25 bits (2^24 after a carry) and is exact in a float; so is the scaling,
    // up to an overflow to infinity.
    return std::ldexp(static_cast<float>(kept), static_cast<int>(dropped - scale));
}

}  // namespace machine
