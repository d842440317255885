// New ground for every battle: two plateaus with a gun each, and a hill or a slope between them.
#pragma once

#include <array>

#include "machine/random.h"
#include "state/battle_state.h"

namespace battlefield {

struct Terrain {
    int leftPlateauEnd = 0;        // 53..112: columns 1..leftPlateauEnd are the left plateau
    int rightPlateauStart = 0;     // 198..257: columns rightPlateauStart..320 are the right plateau
    std::array<float, 8> draws{};  // the eight random numbers, in the order they were drawn
};

// Writes heights[1..320] and both gunX from exactly eight draws of the generator.
Terrain generateTerrain(state::BattleState& state, machine::RandomSource& random);

}  // namespace battlefield
