// A short fingerprint of a battle, to tell whether two machines still play the same one.
#pragma once

#include <cstdint>

#include "state/battle_state.h"

namespace network {

// Every number of the battle that a turn can change (the ground, both companies, the wind, the
// shooter, the last shell), bit for bit: two machines agree on it exactly when they agree on
// all of them, up to the chance of a 64-bit collision.
std::uint64_t battleDigest(const state::BattleState& state);

}  // namespace network
