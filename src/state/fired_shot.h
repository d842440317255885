// What a turn fired, kept from the moment the shell left the gun for the record of the turn.
#pragma once

#include <array>

#include "state/battle_state.h"

namespace state {

// The shooter, the men of both companies after the turn's desertion, and the wind the shell
// flew in.
struct FiredShot {
    SideId shooter = SideId::left;
    std::array<float, 2> men{};
    float wind = 0.0F;
};

inline FiredShot firedShot(const BattleState& state) {
    return FiredShot{state.shooter, {state.sides[0].men, state.sides[1].men}, state.wind};
}

}  // namespace state
