// What a run of the game is joined to before its first question: log, record, keys, computer sides.
#include "app/play_setup.h"

#include "opponent/opponents.h"

namespace app {

namespace {

// In the window a computer side thinks a moment, then types at a brisk hand's pace.
constexpr opponent::TypingPace kComputerPace{700, 110};

}  // namespace

void OutputWatch::lineEntered(std::string_view line) {
    if (record_ != nullptr) {
        record_->lineEntered(line);
    }
    if (failed()) {
        machine_.endProgram();
    }
}

bool OutputWatch::failed() const {
    return (log_ != nullptr && std::ferror(log_) != 0) || (record_ != nullptr && record_->failed());
}

std::unique_ptr<PlaySetup> setUpPlay(machine::Machine& machine, const CommandLine& commandLine,
                                     RunOutputs& outputs, NetworkGame* network) {
    auto setup = std::make_unique<PlaySetup>();
    std::FILE* const logFile = outputs.log ? outputs.log->stream() : nullptr;
    setup->run = std::make_unique<game::Run>();
    setup->run->log = game::GameLog(logFile);
    if (outputs.record) {
        setup->recordWriter.emplace(outputs.record->stream(), machine.clock.timeOfDay());
    }
    RecordWriter* const recordWriter = setup->recordWriter ? &*setup->recordWriter : nullptr;
    setup->watch.emplace(machine, logFile, recordWriter);
    machine::LineObserver* const written =
        logFile != nullptr || recordWriter != nullptr ? &*setup->watch : nullptr;
    // A replay is shown at the pace it was played in the window, at once headless.
    if (commandLine.replay) {
        setup->recordedKeys.emplace(*commandLine.replay, commandLine.headless ? nullptr : &machine);
    }
    const machine::Inputs inputs =
        network != nullptr ? network->inputs(written)
                           : machine::Inputs{setup->recordedKeys ? &*setup->recordedKeys : nullptr, written};
    setup->wiring.emplace(machine, inputs);

    const opponent::TypingPace pace = commandLine.headless ? opponent::TypingPace{} : kComputerPace;
    const bool computerHere = commandLine.computerLeft || commandLine.computerRight;
    const int networkSide = network != nullptr ? network->localSide() : 0;
    setup->run->opponents = opponent::makeOpponents(
        network != nullptr ? computerHere && networkSide == 1 : commandLine.computerLeft,
        network != nullptr ? computerHere && networkSide == 2 : commandLine.computerRight,
        commandLine.skillLeft, commandLine.skillRight, machine.clock.timeOfDay(), pace);
    return setup;
}

}  // namespace app
