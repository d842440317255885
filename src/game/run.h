// What one run of the game holds, from start-up to the last battle.
#pragma once

#include "effects/drawing_macro.h"
#include "effects/music.h"
#include "game/cycle_watcher.h"
#include "game/game_log.h"
#include "opponent/opponents.h"
#include "state/battle_state.h"

namespace game {

// One of each for the whole run: nothing is made again per battle, turn or shot.
struct Run {
    state::GameOptions options;
    state::BattleState state;
    effects::MusicState music;
    effects::DrawingState drawing;
    opponent::Opponents opponents;    // none of the sides is a computer unless made so
    GameLog log;                      // writes nothing unless given a file
    CycleWatcher* watcher = nullptr;  // told of every entry, turn end and replay question, if any
};

}  // namespace game
