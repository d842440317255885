// Finding the entry whose shell comes down nearest a chosen column, by flights worked out
// without drawing, in the ground and the wind the panel shows.
#pragma once

#include "gunnery/flight.h"
#include "opponent/typed_entry.h"
#include "state/battle_state.h"

namespace opponent {

// The shooter's flight for the typed entry, with the same numbers in `shot` as the drawn flight
// would leave in the state's shot. `shot` holds, on entry, what the last flight left there.
gunnery::ShotOutcome simulateEntry(const state::BattleState& state, const Entry& entry, state::Shot& shot);

struct AimResult {
    Entry entry{};
    gunnery::ShotOutcome outcome = gunnery::ShotOutcome::leftScreen;
    float landingX = 0.0F;  // where the shell comes down; meaningless after leftScreen
};

// The entry of the shooter (state.shooter) that lands nearest `aimX`, never on or beside its
// own gun. Entries range over elevations of 10 to 170 degrees and typed speeds of 2 to 400.
AimResult nearestEntry(const state::BattleState& state, float aimX);

}  // namespace opponent
