// Start-up: the adapter test, the seed, the instructions and the three questions.
#pragma once

#include <cstdint>
#include <string_view>

#include "effects/music.h"
#include "machine/machine.h"
#include "machine/task.h"
#include "state/battle_state.h"

namespace game {

// Ends the program itself (machine.running() false) on a monochrome adapter.
machine::Task<> startUp(machine::Machine& machine, state::GameOptions& options, state::BattleState& state,
                        effects::MusicState& music);

// True when the equipment word says the monochrome adapter is active (bits 4 and 5 both set).
bool monochromeAdapterActive(std::uint16_t equipmentWord);

// The seed of the run from a time of day "HH:MM:SS": the sum of the two digits of the seconds.
int seedFromTime(std::string_view timeOfDay);

// The generator's seed for the run's seed 0..14; any other seed is its own.
int generatorSeed(int runSeed);

}  // namespace game
