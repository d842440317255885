// A shell that lands on the ground digs a crater.
#pragma once

#include "machine/machine.h"
#include "state/battle_state.h"

namespace battlefield {

// At the shot's landing point: the crater tone, a hole in the picture, lower ground, a redraw.
void digCrater(machine::Machine& machine, state::BattleState& state);

}  // namespace battlefield
