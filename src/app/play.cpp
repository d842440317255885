// Plays the game on a machine: start-up, then battles until the players stop.
#include "app/play.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/network_game.h"
#include "app/run_outputs.h"
#include "game/battle_cycle.h"
#include "game/run.h"
#include "game/start_up.h"
#include "hosts/files/text_dump.h"
#include "opponent/opponents.h"

namespace app {

namespace {

// Ends the run as soon as the log or the record fails to take a line, so that no more is lost
// than what failed; passes every line on to the record.
class OutputWatch final : public machine::LineObserver {
public:
    OutputWatch(machine::Machine& machine, std::FILE* log, RecordWriter* record)
        : machine_(machine), log_(log), record_(record) {}
    void lineEntered(std::string_view line) override {
        if (record_ != nullptr) {
            record_->lineEntered(line);
        }
        if (failed()) {
            machine_.endProgram();
        }
    }
    bool failed() const {
        return (log_ != nullptr && std::ferror(log_) != 0) || (record_ != nullptr && record_->failed());
    }

private:
    machine::Machine& machine_;
    std::FILE* log_;
    RecordWriter* record_;
};

// In the window a computer side thinks a moment, then types at a brisk hand's pace.
constexpr opponent::TypingPace kComputerPace{700, 110};
// The opponent's lines over the network were typed already: only quickly shown at the panel.
constexpr int kRemoteKeyMilliseconds = 40;

// The text the screen shows, without trailing blanks and empty lines, on standard error.
void printScreenText(const machine::Screen& screen) {
    const std::string dump = hosts::files::textDump(screen);
    std::string_view rest = dump;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const std::size_t last = line.find_last_not_of(' ');
        if (last == std::string_view::npos) {
            continue;
        }
        line = line.substr(0, last + 1);
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

}  // namespace

machine::Task<PlayResult> play(machine::Machine& machine, const CommandLine& commandLine,
                               RunOutputs& outputs) {
    std::FILE* const logFile = outputs.log ? outputs.log->stream() : nullptr;
    // The run is large; it lives on the heap.
    const auto run = std::make_unique<game::Run>();
    run->log = game::GameLog(logFile);
    // A game over the network: the opponent is there, and a joiner has the host's time of day.
    std::unique_ptr<NetworkGame> network;
    if (commandLine.network != NetworkRole::none) {
        network = co_await NetworkGame::open(machine, commandLine,
                                             commandLine.headless ? 0 : kRemoteKeyMilliseconds);
        if (!network) {
            co_return PlayResult{Ending::played, 2};
        }
        if (!network->ready()) {
            co_return network->finish();
        }
    }
    std::optional<RecordWriter> recordWriter;
    if (outputs.record) {
        recordWriter.emplace(outputs.record->stream(), machine.clock.timeOfDay());
    }
    OutputWatch watch(machine, logFile, recordWriter ? &*recordWriter : nullptr);
    machine::LineObserver* const written = logFile != nullptr || recordWriter ? &watch : nullptr;
    // A replay is shown at the pace it was played in the window, at once headless.
    std::optional<RecordedKeys> recordedKeys;
    if (commandLine.replay) {
        recordedKeys.emplace(*commandLine.replay, commandLine.headless ? nullptr : &machine);
    }
    // The keys come from the replay, or over the network from the session, which also passes every
    // line on to the log and the record; for the rest of the run, undone at its end.
    machine::Inputs inputs{recordedKeys ? &*recordedKeys : nullptr, written};
    if (network) {
        inputs = network->inputs(written);
    }
    const machine::Wiring wiring(machine, inputs);
    const opponent::TypingPace pace = commandLine.headless ? opponent::TypingPace{} : kComputerPace;
    // Over the network the computer can play only this machine's own gun.
    const bool computerHere = commandLine.computerLeft || commandLine.computerRight;
    const int networkSide = network ? network->localSide() : 0;
    run->opponents = opponent::makeOpponents(
        network ? computerHere && networkSide == 1 : commandLine.computerLeft,
        network ? computerHere && networkSide == 2 : commandLine.computerRight, commandLine.skillLeft,
        commandLine.skillRight, machine.clock.timeOfDay(), pace);

    PlayResult result;
    if (!watch.failed()) {
        co_await game::startUp(machine, run->options, run->state, run->music);
        if (!machine.running() && game::monochromeAdapterActive(machine.bios.readEquipmentWord())) {
            printScreenText(machine.screen);
            // A refusal is no success: the game did not run.
            result = PlayResult{Ending::refused, 1};
        } else if (machine.running() && (!network || network->startedUp(run->options))) {
            run->watcher = network ? &network->watcher() : nullptr;
            co_await game::runBattles(machine, machine.random, *run);
        }
    }
    if (network) {
        // Goodbye to the opponent; a game that ended early because of it says why.
        const PlayResult ended = network->finish();
        if (ended.status != 0) {
            result = ended;
        }
    }
    if (recordedKeys && !commandLine.replay->error().empty()) {
        // A record that could not be checked before it played (read from a pipe) ends at its fault.
        std::fprintf(stderr, "shellduel: cannot read the game record %s: %s\n",
                     commandLine.replayFile.c_str(), commandLine.replay->error().c_str());
        result.status = 2;
    }
    if (!finishedLines(outputs) && result.status == 0) {
        result.status = 1;
    }
    co_return result;
}

}  // namespace app
