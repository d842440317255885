// A battle on level ground 30 pixels high, with the guns and the wind where a test wants them.
#pragma once

#include <cstddef>

#include "game/battle_state.h"

namespace test_support {

inline game::BattleState levelGround(int shooter, float ownGunX, float enemyGunX, float wind) {
    game::BattleState state;
    game::resetBattle(state);
    for (int column = 1; column <= game::kColumns; ++column) {
        state.heights[static_cast<std::size_t>(column)] = 30.0F;
    }
    state.shooter = shooter;
    game::side(state, shooter).gunX = ownGunX;
    game::side(state, game::otherSide(shooter)).gunX = enemyGunX;
    state.wind = wind;
    state.windArrow = wind < 1.0F ? 27 : 26;
    return state;
}

}  // namespace test_support
