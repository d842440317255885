// Plays the game on a machine: start-up, then battles until the players stop.
#pragma once

#include "app/command_line.h"
#include "machine/machine.h"

namespace app {

enum class Ending {
    played,        // the players declined another battle, or the window was closed
    refused,       // the machine has no colour adapter; the refusal stands on the screen
    disconnected,  // a game over the network ended early; the reason stands on the screen
};

struct PlayResult {
    Ending ending = Ending::played;
    int status = 0;  // non-zero when the game log could not be opened, or a network game ended early
};

// Opens the game log of the command line if one is asked for, then runs start-up and battles.
// A refusal is also printed on standard error.
PlayResult play(machine::Machine& machine, const CommandLine& commandLine);

}  // namespace app
