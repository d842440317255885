// The game's random number generator.
#include "machine/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace machine {
namespace {

// The first outputs of SplitMix64 from state 0, as published with the algorithm, and from state 14;
// a draw keeps the top 24 bits of each. Seed n starts from state n.
constexpr std::array<std::uint64_t, 3> kFromSeed0{0xE220A8397B1DCDAFULL, 0x6E789E6AA1B965F4ULL,
                                                  0x06C45D188009454FULL};
constexpr std::array<std::uint64_t, 3> kFromSeed14{0x6AA9D61435DBE63EULL, 0x124119F8F5ACC27AULL,
                                                   0x03D29D629C5F930AULL};

float unitOf(std::uint64_t output) {
    return static_cast<float>(output >> 40U) / 16777216.0F;
}

TEST(Random, KnownSequences) {
    Random random;
    random.seedRandom(0);
    for (const std::uint64_t output : kFromSeed0) {
        EXPECT_EQ(random.randomUnit(), unitOf(output));
    }
    random.seedRandom(14);
    for (const std::uint64_t output : kFromSeed14) {
        EXPECT_EQ(random.randomUnit(), unitOf(output));
    }
}

TEST(Random, SeedingAgainRestartsTheSequenceAndSeedsDiffer) {
    Random first;
    Random second;
    first.seedRandom(-7);
    second.seedRandom(-7);
    const float a = first.randomUnit();
    EXPECT_EQ(a, second.randomUnit());
    second.seedRandom(7);
    EXPECT_NE(a, second.randomUnit());
}

TEST(Random, MillionsOfDrawsAreUniformInTheUnitInterval) {
    Random random;
    random.seedRandom(12345);
    constexpr int kDraws = 4'000'000;
    constexpr int kBins = 16;
    std::array<int, kBins> bins{};
    double sum = 0.0;
    for (int i = 0; i < kDraws; ++i) {
        const float u = random.randomUnit();
        ASSERT_GE(u, 0.0F);
        ASSERT_LT(u, 1.0F);
        sum += static_cast<double>(u);
        ++bins[static_cast<std::size_t>(u * kBins)];
    }
    EXPECT_NEAR(sum / kDraws, 0.5, 0.001);
    constexpr int kPerBin = kDraws / kBins;
    for (const int count : bins) {
        EXPECT_NEAR(count, kPerBin, kPerBin / 50.0);
    }
}

}  // namespace
}  // namespace machine
