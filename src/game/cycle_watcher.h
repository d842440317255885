// Someone beside the players who follows the battle cycle: told whose entry is asked and when a
// turn is over, and asked whether another battle is agreed.
#pragma once

#include "machine/task.h"
#include "state/battle_state.h"

namespace game {

class CycleWatcher {
public:
    virtual ~CycleWatcher() = default;
    // The shooter's entry is about to be asked (and asked again while it is unusable).
    virtual void entryAsked(const state::BattleState& state) = 0;
    // A turn is over: after its crater and near miss, or after the end of the battle it closed.
    virtual void turnEnded(const state::BattleState& state) = 0;
    // The replay question is about to be asked.
    virtual void replayAsked() = 0;
    // The answer at this machine wants another battle or not; the battles go on only when the
    // result is true.
    virtual machine::Task<bool> anotherBattle(bool wanted) = 0;
};

}  // namespace game
