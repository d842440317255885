// A battle on level ground 30 pixels high, with the guns and the wind where a test wants them.
#pragma once

#include <cstddef>

#include "state/battle_state.h"

namespace test_support {

inline state::BattleState levelGround(state::SideId shooter, float ownGunX, float enemyGunX, float wind) {
    state::BattleState state;
    state::resetBattle(state);
    for (int column = 1; column <= state::kColumns; ++column) {
        state.heights[static_cast<std::size_t>(column)] = 30.0F;
    }
    state.shooter = shooter;
    state::side(state, shooter).gunX = ownGunX;
    state::side(state, state::otherSide(shooter)).gunX = enemyGunX;
    state.wind = wind;
    state.windArrow = wind < 1.0F ? 27 : 26;
    return state;
}

}  // namespace test_support
