// A battle on level ground 30 pixels high, with the guns and the wind where a test wants them.
#pragma once

#include <cstddef>

#include "records/battle_state.h"

namespace test_support {

inline records::BattleState levelGround(records::SideId shooter, float ownGunX, float enemyGunX, float wind) {
    records::BattleState state;
    records::resetBattle(state);
    for (int column = 1; column <= records::kColumns; ++column) {
        state.heights[static_cast<std::size_t>(column)] = 30.0F;
    }
    state.shooter = shooter;
    records::side(state, shooter).gunX = ownGunX;
    records::side(state, records::otherSide(shooter)).gunX = enemyGunX;
    state.wind = wind;
    state.windArrow = wind < 1.0F ? 27 : 26;
    return state;
}

}  // namespace test_support
