// The fire-control panel and the typed shot.
#pragma once

#include "game/battle_state.h"
#include "platform/line_input.h"
#include "platform/machine.h"

namespace gunnery {

struct ShotEntry {
    float launchAngle = 0.0F;  // degrees from straight up, positive toward larger columns
    float launchSpeed = 0.0F;  // the typed speed divided by 10
    platform::InputText typedAngle;  // the two fields exactly as typed
    platform::InputText typedSpeed;
};

// The status rows (headings, men, wind) and the shooter's previous entry.
void showPanel(platform::Screen& screen, const game::BattleState& state);

// Reads the shooter's angle and speed until both are usable, stores them, applies the misfire
// rule and converts them for the flight. If the program ends while it waits, returns zeros.
ShotEntry enterShot(platform::Machine& machine, game::BattleState& state);

}  // namespace gunnery
