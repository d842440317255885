// The ground by column: its height, the screen row its surface shows at, and its colour.
#pragma once

#include <cstddef>

#include "machine/rounding.h"
#include "records/battle_state.h"

namespace battlefield {

inline constexpr int kGroundColour = 1;

inline float& heightAt(records::BattleState& state, int column) {
    return state.heights[static_cast<std::size_t>(column)];
}

// The screen row of the surface at a column, from the heights as they are now.
inline int surfaceRow(const records::BattleState& state, int column) {
    return machine::nearest(records::screenY(state.heights[static_cast<std::size_t>(column)]));
}

}  // namespace battlefield
