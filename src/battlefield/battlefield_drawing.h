// Drawing the ground and the two guns.
#pragma once

#include "game/battle_state.h"
#include "platform/screen.h"

namespace battlefield {

// Clears the screen, draws the outline of the ground in colour 1 and fills below it.
void drawBattlefield(platform::Screen& screen, const game::BattleState& state, int leftPlateauEnd,
                     int rightPlateauStart);

// Both guns as 5×5 squares of colour 3 on the current ground.
void drawGuns(platform::Screen& screen, const game::BattleState& state);

}  // namespace battlefield
