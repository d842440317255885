// The game's own random number generator.
#pragma once

#include <cstdint>

namespace platform {

// The same seed gives the same sequence on every compiler and machine.
class Random {
public:
    void seedRandom(int seed);
    // Uniform in [0, 1); never 1.
    float randomUnit();

private:
    std::uint64_t state_ = 0;
};

}  // namespace platform
