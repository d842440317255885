// The cycle of battles and turns.
#pragma once

#include "effects/drawing_macro.h"
#include "effects/music.h"
#include "game/battle_state.h"
#include "game/game_log.h"
#include "platform/machine.h"

namespace game {

// Battles one after another until the replay answer begins with "N"; returns once the program
// has ended (that answer, or a closed window).
void runBattles(platform::Machine& machine, const GameOptions& options, BattleState& state,
                effects::MusicState& music, effects::DrawingState& drawing, GameLog& log);

}  // namespace game
