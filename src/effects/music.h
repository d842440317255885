// Music macros and their player.
#pragma once

#include <string_view>

#include "machine/speaker.h"

namespace effects {

enum class Articulation { normal, staccato, legato };

// The player's settings; one for the whole run, carried from one macro to the next.
struct MusicState {
    int octave = 4;
    float tempo = 120.0F;
    int noteLength = 4;
    Articulation articulation = Articulation::normal;
    bool background = false;
};

inline constexpr std::string_view openingTune1 = "MBO2T230L3CL5MSFP8FL4ACL2FL4CL5MSFAL4O3CO2AP14FP14L1C";
inline constexpr std::string_view openingTune2 = "MBP6L3CL4MSFFFFP4L3CL4MSFFFF";
inline constexpr std::string_view openingTune3 = "MBT230P3O3L3CO2L2AL4FL3CCL1F";
inline constexpr std::string_view victoryTune = "MBO1L16FP16FP16F";

// Reads the macro left to right, queueing each note and pause with the settings in force.
void playMacro(machine::Speaker& speaker, MusicState& music, std::string_view text);

}  // namespace effects
