// The shell's flight, step by step, and how it ends.
#pragma once

#include "game/battle_state.h"
#include "platform/machine.h"

namespace gunnery {

enum class ShotOutcome { leftScreen, groundHit, enemyGunHit, ownGunHit };

// Launches the shooter's shell and flies it, erasing and plotting its dot at every step, until
// it leaves the screen or lands; `state.shot` is left where the flight ended.
ShotOutcome flyShell(platform::Machine& machine, game::BattleState& state, float launchAngle,
                     float launchSpeed);

const char* outcomeName(ShotOutcome outcome);  // "leftScreen", "groundHit", ...

}  // namespace gunnery
