// What a run of the game is joined to before its first question: log, record, keys, computer sides.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "app/command_line.h"
#include "app/game_record.h"
#include "app/network_game.h"
#include "app/run_outputs.h"
#include "game/run.h"
#include "machine/machine.h"

namespace app {

// Ends the run as soon as the log or the record fails to take a line, so that no more is lost
// than what failed; passes every line on to the record.
class OutputWatch final : public machine::LineObserver {
public:
    OutputWatch(machine::Machine& machine, std::FILE* log, RecordWriter* record)
        : machine_(machine), log_(log), record_(record) {}
    void lineEntered(std::string_view line) override;
    bool failed() const;

private:
    machine::Machine& machine_;
    std::FILE* log_;
    RecordWriter* record_;
};

// The parts of one run, joined to the machine for as long as they live. They point at each other,
// so they stay where they were made.
struct PlaySetup {
    std::unique_ptr<game::Run> run;  // the run is large; it lives on the heap
    std::optional<RecordWriter> recordWriter;
    std::optional<OutputWatch> watch;
    std::optional<RecordedKeys> recordedKeys;
    std::optional<machine::Wiring> wiring;
};

// Makes the run: its game log and record from `outputs`, its keys from the replay or from the
// network game's session (which also passes every line on to the log and the record), and its
// computer sides, which over the network play only this machine's own gun.
std::unique_ptr<PlaySetup> setUpPlay(machine::Machine& machine, const CommandLine& commandLine,
                                     RunOutputs& outputs, NetworkGame* network);

}  // namespace app
