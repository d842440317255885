// A shell that lands on the ground digs a crater.
#pragma once

#include "game/battle_state.h"
#include "platform/machine.h"

namespace battlefield {

// At the shot's landing point: the crater tone, a hole in the picture, lower ground, a redraw.
void digCrater(platform::Machine& machine, game::BattleState& state);

}  // namespace battlefield
