// The computer sides of a run, and how a computer side types its entry at its panel.
#pragma once

#include <array>
#include <string_view>

#include "machine/machine.h"
#include "opponent/gunner.h"
#include "state/battle_state.h"

namespace opponent {

// How fast the computer types: a pause to think, then each key. All 0: at once.
struct TypingPace {
    int thinkingMilliseconds = 0;
    int keyMilliseconds = 0;
};

struct Opponents {
    std::array<bool, 2> computer{};  // the left side, the right side
    std::array<Gunner, 2> gunners{};
    TypingPace pace{};
};

// Computer sides with their skills (1..5), their numbers seeded from the run's time of day.
Opponents makeOpponents(bool left, bool right, int leftSkill, int rightSkill, std::string_view timeOfDay,
                        TypingPace pace);

bool playsSide(const Opponents& opponents, state::SideId side);

// The computer's turn at the shooter's panel: chooses its entry and types it ahead, the line and
// then Enter, for the panel's own line input to read.
void typeEntry(machine::Machine& machine, Opponents& opponents, const state::BattleState& state);

}  // namespace opponent
