// What one run of the game holds, from start-up to the last battle.
#pragma once

#include "effects/drawing_macro.h"
#include "effects/music.h"
#include "game/game_log.h"
#include "opponent/opponents.h"
#include "records/battle_state.h"

namespace game {

// One of each for the whole run: nothing is made again per battle, turn or shot.
struct Run {
    records::GameOptions options;
    records::BattleState state;
    effects::MusicState music;
    effects::DrawingState drawing;
    opponent::Opponents opponents;  // none of the sides is a computer unless made so
    GameLog log;                    // writes nothing unless given a file
};

}  // namespace game
