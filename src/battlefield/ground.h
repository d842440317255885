// The ground by column: its height, the screen row its surface shows at, and its colour.
#pragma once

#include <cstddef>

#include "machine/rounding.h"
#include "state/battle_state.h"

namespace battlefield {

inline constexpr int kGroundColour = 1;

inline float& heightAt(state::BattleState& state, int column) {
    return state.heights[static_cast<std::size_t>(column)];
}

// The screen row of the surface at a column, from the heights as they are now.
inline int surfaceRow(const state::BattleState& state, int column) {
    return machine::nearest(state::screenY(state.heights[static_cast<std::size_t>(column)]));
}

}  // namespace battlefield
