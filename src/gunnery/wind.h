// The base wind of a battle and the wind of each turn.
#pragma once

#include "machine/random.h"
#include "state/battle_state.h"

namespace gunnery {

void drawBaseWind(state::BattleState& state, machine::RandomSource& random);

// A whole, non-zero wind around the base wind, and its arrow.
void drawWind(const state::GameOptions& options, state::BattleState& state, machine::RandomSource& random);

}  // namespace gunnery
