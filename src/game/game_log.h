// The game log: one JSON object per line for every battle, turn and battle end.
#pragma once

#include <array>
#include <cstdio>

#include "battlefield/terrain.h"
#include "gunnery/fire_control.h"
#include "gunnery/flight.h"
#include "state/battle_state.h"
#include "state/fired_shot.h"

namespace game {

// Writes nothing when it has no file. Every line is flushed as it is written. Numbers read back
// as the same single-precision values; a number that is not finite is written as null. Typed
// texts are JSON strings: printable ASCII as it is (quotes and backslashes escaped), every other
// code as the \u escape of the character it shows in the PC character set.
class GameLog {
public:
    explicit GameLog(std::FILE* file = nullptr) : file_(file) {}

    // At the start of a battle, once its ground and base wind are set.
    void battle(const state::BattleState& state, const battlefield::Terrain& terrain) const;
    // After a turn's flight, and after its crater if it dug one.
    void turn(const state::BattleState& state, const state::FiredShot& fired, const gunnery::ShotEntry& entry,
              gunnery::ShotOutcome outcome) const;
    // At the end of a battle, once the tally stands.
    void end(const state::BattleState& state) const;

private:
    std::FILE* file_;
};

}  // namespace game
