// One step of a shell's flight: shared by the drawn flight and by flights only worked out.
#pragma once

#include <array>
#include <optional>

#include "gunnery/flight.h"
#include "state/battle_state.h"

namespace gunnery {

using Heights = std::array<float, state::kColumns + 1>;

enum class StepResult {
    flying,      // the shell flies on
    leftScreen,  // past a side edge, or beyond all numbers: the flight is over
    landed,      // less than 1 pixel above the ground
};

struct PixelPoint {
    int x = 0;
    int y = 0;
};

// What one step did and what it asks to be drawn. Nothing here touches a screen.
struct ShellStep {
    StepResult result = StepResult::flying;
    bool erases = false;  // the dot of the step before goes, at `erased`
    PixelPoint erased{};
    bool plots = false;  // the new dot, at `plotted`; it may lie off the screen
    PixelPoint plotted{};
};

// Fills the shot for a launch from the gun at column gunX. The shell's position is left as the
// last flight left it: the first step does not erase it.
void launchShell(state::Shot& shot, const Heights& heights, float gunX, float launchAngle, float launchSpeed);

// Advances the shot by one step of 0.3 time units in the given wind. Indexes heights only at
// columns 1..320, whatever the numbers in the shot are.
ShellStep stepShell(state::Shot& shot, const Heights& heights, float wind);

// How a landing of the shot ends the flight, or none when the shell flies on (its first step).
std::optional<ShotOutcome> landingOutcome(const state::Shot& shot, float ownGunX, float enemyGunX);

// The shooter's flight in the state's ground and wind, worked out without drawing: the same
// outcome and, in `shot`, the same numbers as the drawn flight, to the last bit.
ShotOutcome simulateFlight(const state::BattleState& state, float launchAngle, float launchSpeed,
                           state::Shot& shot);

}  // namespace gunnery
