// The game's own random number generator: SplitMix64, of which each draw keeps the top 24 bits.
#include "machine/random.h"

#include <array>
#include <cstddef>

namespace machine {

namespace {

// Deliberate: the clock's seeds 0..14 start from their own value as the state, but for two
// exchanged pairs (0 with 4, 10 with 13). The first draw of a run picks the side that opens the
// first battle, and the seconds of a minute give the seeds unequally often (seed 0 once, seeds 5 to
// 9 six times each); with every seed its own state the left side would open in only 23 of the 60
// seconds, with these exchanges in exactly 30. The other seeds keep the battles they always had.
constexpr std::array<std::uint64_t, 15> kClockSeedStates = {4, 1, 2, 3, 0, 5, 6, 7, 8, 9, 13, 11, 12, 10, 14};

}  // namespace

void Random::seedRandom(int seed) {
    if (seed >= 0 && seed < static_cast<int>(kClockSeedStates.size())) {
        state_ = kClockSeedStates[static_cast<std::size_t>(seed)];
        return;
    }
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
