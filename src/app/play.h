// Plays the game on a machine: start-up, then battles until the players stop.
#pragma once

#include <functional>
#include <string_view>

#include "app/command_line.h"
#include "app/run_outputs.h"
#include "machine/machine.h"
#include "machine/task.h"

namespace app {

enum class Ending {
    played,        // the players declined another battle, or the window was closed
    refused,       // the machine has no colour adapter; the refusal stands on the screen
    disconnected,  // a game over the network ended early; the reason stands on the screen
};

struct PlayResult {
    Ending ending = Ending::played;
    int status = 0;  // non-zero after a refusal, when the game log or record could not be written, or
                     // when a game over the network ended early
};

// Shows a note of the game's over the picture (the window's): `held` keeps it in view until the
// next one. None where the backend has no such place; every note also goes to standard error.
using ShowNote = std::function<void(std::string_view text, bool held)>;

// Runs start-up and battles, writing the game log and record of `outputs` (opened already) if they
// are asked for, and finishes those two. A refusal is also printed on standard error. A log or
// record that fails to take a line ends the run there and is reported in one line.
machine::Task<PlayResult> play(machine::Machine& machine, const CommandLine& commandLine, RunOutputs& outputs,
                               ShowNote showNote = {});

}  // namespace app
