// Drawing the ground and the two guns.
#pragma once

#include "machine/screen.h"
#include "state/battle_state.h"

namespace battlefield {

// Clears the screen, draws the outline of the ground in colour 1 and fills below it.
void drawBattlefield(machine::Screen& screen, const state::BattleState& state, int leftPlateauEnd,
                     int rightPlateauStart);

// Both guns as 5×5 squares of colour 3 on the current ground.
void drawGuns(machine::Screen& screen, const state::BattleState& state);

}  // namespace battlefield
