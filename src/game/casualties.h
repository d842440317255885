// Desertion, near misses and the close of a battle.
#pragma once

#include "effects/drawing_macro.h"
#include "effects/music.h"
#include "game/battle_state.h"
#include "platform/machine.h"

namespace game {

void applyDesertion(BattleState& state);

// True when the landing wiped out the enemy company.
bool assessNearMiss(platform::Speaker& speaker, BattleState& state, const Shot& shot);

void endBattle(platform::Machine& machine, BattleState& state, const Shot& shot, bool enemyDestroyed,
               effects::MusicState& music, effects::DrawingState& drawing);

}  // namespace game
