// Start-up: the adapter test, the seed, the instructions and the three questions.
#pragma once

#include "effects/music.h"
#include "game/battle_state.h"
#include "platform/machine.h"

namespace game {

// Ends the program itself (machine.running() false) on a monochrome adapter.
void startUp(platform::Machine& machine, GameOptions& options, BattleState& state, effects::MusicState& music);

}  // namespace game
