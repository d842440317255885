// A computer gunner: aims at the enemy gun from what a player can see, and misses by its skill.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "gunnery/flight.h"
#include "machine/random.h"
#include "opponent/typed_entry.h"
#include "state/battle_state.h"

namespace opponent {

inline constexpr int kLowestSkill = 1;
inline constexpr int kHighestSkill = 5;
inline constexpr int kDefaultSkill = 3;
inline constexpr std::size_t kRememberedShots = 16;

// One of the gunner's own shots in this battle, as it saw it land.
struct RememberedShot {
    Entry entry{};
    float wind = 0.0F;      // the wind on the panel when it fired
    float aimX = 0.0F;      // the column it meant to hit
    float landingX = 0.0F;  // where the shell came down
    bool landed = false;    // false when it left the screen
};

struct Gunner {
    int skill = kDefaultSkill;
    // Its own numbers, so the game's draws (ground and wind) are the same as between players.
    machine::Random random{};
    // The last shots of this battle, oldest overwritten first; `shotsFired` counts them all.
    std::array<RememberedShot, kRememberedShots> shots{};
    int shotsFired = 0;
};

// A gunner of the given skill (1..5) for a side, its numbers seeded from the time of day of the
// run ("HH:MM:SS") and the side, so the two sides of one run do not err alike.
Gunner makeGunner(int skill, state::SideId side, std::string_view timeOfDay);

// Forgets the shots of the battle before.
void forgetShots(Gunner& gunner);

// The entry the gunner types for the shooter's turn (state.shooter is its side). It forgets the
// shots of an earlier battle by itself: a side that has not fired in this battle shows a last
// entry of 0,0. The entry is remembered, with where it will land.
Entry chooseEntry(Gunner& gunner, const state::BattleState& state);

// The gunner's most recent shot; only meaningful once it has fired.
const RememberedShot& lastShot(const Gunner& gunner);

}  // namespace opponent
