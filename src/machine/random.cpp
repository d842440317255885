// The game's own random number generator: SplitMix64, of which each draw keeps the top 24 bits.
#include "machine/random.h"

namespace machine {

void Random::seedRandom(int seed) {
    // Conversion to an unsigned type is modular, so a negative seed maps the same everywhere.
    state_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
}

float Random::randomUnit() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t mixed = state_;
    mixed = (mixed ^ (mixed >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    mixed = (mixed ^ (mixed >> 27U)) * 0x94D049BB133111EBULL;
    mixed ^= mixed >> 31U;
    // 24 bits fill a float's significand exactly: the result is a multiple of 2^-24 below 1.
    const auto top = static_cast<std::uint32_t>(mixed >> 40U);
    return static_cast<float>(top) * (1.0F / 16777216.0F);
}

}  // namespace machine
