// The game's own random number generator.
#pragma once

#include <cstdint>

namespace machine {

// Where the game's random numbers come from; tests hand in given draws.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, 1); never 1.
    virtual float randomUnit() = 0;
};

// The same seed gives the same sequence on every compiler and machine.
class Random final : public RandomSource {
public:
    void seedRandom(int seed);
    float randomUnit() override;

private:
    std::uint64_t state_ = 0;
};

}  // namespace machine
