// The cycle of battles and turns.
#pragma once

#include "game/run.h"
#include "machine/machine.h"
#include "machine/random.h"
#include "machine/task.h"

namespace game {

// Battles one after another until the replay answer begins with "N"; returns once the program
// has ended (that answer, or a closed window). The ground and the wind are drawn from `random`,
// the machine's own generator in a game; the computer sides of the run type their own entries.
machine::Task<> runBattles(machine::Machine& machine, machine::RandomSource& random, Run& run);

}  // namespace game
