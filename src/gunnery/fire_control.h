// The fire-control panel and the typed shot.
#pragma once

#include "machine/line_input.h"
#include "machine/machine.h"
#include "machine/task.h"
#include "state/battle_state.h"

namespace gunnery {

struct ShotEntry {
    float launchAngle = 0.0F;       // degrees from straight up, positive toward larger columns
    float launchSpeed = 0.0F;       // the typed speed divided by 10
    machine::InputText typedAngle;  // the two fields exactly as typed
    machine::InputText typedSpeed;
};

// What the panel hands to the flight.
struct Launch {
    float launchAngle = 0.0F;  // degrees from straight up, positive toward larger columns
    float launchSpeed = 0.0F;  // the typed speed divided by 10
};

// The panel's own order of work on an angle and speed read from their fields: the speed divided
// by 10, the angle turned to straight up, its sign by the side.
Launch launchOf(float angle, float speed, state::SideId side);

// The status rows (headings, men, wind) and the shooter's previous entry.
void showPanel(machine::Screen& screen, const state::BattleState& state);

// Reads the shooter's angle and speed until both are usable, stores them, applies the misfire
// rule and converts them for the flight. If the program ends while it waits, returns zeros.
machine::Task<ShotEntry> enterShot(machine::Machine& machine, state::BattleState& state);

}  // namespace gunnery
