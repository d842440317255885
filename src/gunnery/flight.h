// The shell's flight, step by step, and how it ends.
#pragma once

#include "machine/machine.h"
#include "machine/task.h"
#include "state/battle_state.h"

namespace gunnery {

enum class ShotOutcome { leftScreen, groundHit, enemyGunHit, ownGunHit };

// Launches the shooter's shell and flies it, erasing and plotting its dot at every step, until
// it leaves the screen or lands; `state.shot` is left where the flight ended.
machine::Task<ShotOutcome> flyShell(machine::Machine& machine, state::BattleState& state, float launchAngle,
                                    float launchSpeed);

const char* outcomeName(ShotOutcome outcome);  // "leftScreen", "groundHit", ...

}  // namespace gunnery
