// Desertion, near misses and the close of a battle.
#pragma once

#include "effects/drawing_macro.h"
#include "effects/music.h"
#include "machine/machine.h"
#include "state/battle_state.h"

namespace game {

void applyDesertion(state::BattleState& state);

// True when the landing wiped out the enemy company.
bool assessNearMiss(machine::Speaker& speaker, state::BattleState& state, const state::Shot& shot);

void endBattle(machine::Machine& machine, state::BattleState& state, const state::Shot& shot,
               bool enemyDestroyed, effects::MusicState& music, effects::DrawingState& drawing);

}  // namespace game
