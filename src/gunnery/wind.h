// The base wind of a battle and the wind of each turn.
#pragma once

#include "game/battle_state.h"
#include "platform/random.h"

namespace gunnery {

void drawBaseWind(game::BattleState& state, platform::RandomSource& random);

// A whole, non-zero wind around the base wind, and its arrow.
void drawWind(const game::GameOptions& options, game::BattleState& state, platform::RandomSource& random);

}  // namespace gunnery
