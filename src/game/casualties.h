// Desertion, near misses and the close of a battle.
#pragma once

#include "effects/drawing_macro.h"
#include "effects/music.h"
#include "machine/machine.h"
#include "records/battle_state.h"

namespace game {

void applyDesertion(records::BattleState& state);

// True when the landing wiped out the enemy company.
bool assessNearMiss(machine::Speaker& speaker, records::BattleState& state, const records::Shot& shot);

void endBattle(machine::Machine& machine, records::BattleState& state, const records::Shot& shot,
               bool enemyDestroyed, effects::MusicState& music, effects::DrawingState& drawing);

}  // namespace game
