// The cycle of battles and turns.
#pragma once

#include "effects/drawing_macro.h"
#include "effects/music.h"
#include "game/cycle_watcher.h"
#include "game/game_log.h"
#include "machine/machine.h"
#include "machine/random.h"
#include "opponent/opponents.h"
#include "records/battle_state.h"

namespace game {

// Battles one after another until the replay answer begins with "N"; returns once the program
// has ended (that answer, or a closed window).
void runBattles(machine::Machine& machine, const records::GameOptions& options, records::BattleState& state,
                effects::MusicState& music, effects::DrawingState& drawing, GameLog& log);

// The same, with the ground and the wind drawn from `random` instead of the machine's generator.
void runBattles(machine::Machine& machine, machine::RandomSource& random, const records::GameOptions& options,
                records::BattleState& state, effects::MusicState& music, effects::DrawingState& drawing,
                GameLog& log);

// The same, with the computer sides of `opponents` typing their own entries at their panels, and
// the watcher, if any, told of every entry, turn end and replay question.
void runBattles(machine::Machine& machine, const records::GameOptions& options, records::BattleState& state,
                effects::MusicState& music, effects::DrawingState& drawing, GameLog& log,
                opponent::Opponents& opponents, CycleWatcher* watcher = nullptr);

}  // namespace game
