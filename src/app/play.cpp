// Plays the game on a machine: start-up, then battles until the players stop.
#include "app/play.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/network_game.h"
#include "app/play_setup.h"
#include "app/run_outputs.h"
#include "game/battle_cycle.h"
#include "game/run.h"
#include "game/start_up.h"
#include "hosts/files/text_dump.h"

namespace app {

namespace {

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

// The run's sequence: start-up, then battles until the players stop, unless the log or the
// record failed at once or a game over the network did not start.
machine::Task<PlayResult> playRun(machine::Machine& machine, PlaySetup& setup, NetworkGame* network) {
    game::Run& run = *setup.run;
    if (setup.watch->failed()) {
        co_return PlayResult{};
    }
    co_await game::startUp(machine, run.options, run.state, run.music);
    if (!machine.running() && game::monochromeAdapterActive(machine.bios.readEquipmentWord())) {
        printScreenText(machine.screen);
        // A refusal is no success: the game did not run.
        co_return PlayResult{Ending::refused, 1};
    }
    if (machine.running() && (network == nullptr || network->startedUp(run.options))) {
        run.watcher = network != nullptr ? &network->watcher() : nullptr;
        co_await game::runBattles(machine, machine.random, run);
    }
    co_return PlayResult{};
}

}  // namespace

machine::Task<PlayResult> play(machine::Machine& machine, const CommandLine& commandLine, RunOutputs& outputs,
                               ShowNote showNote) {
    // A game over the network: the opponent is there, and a joiner has the host's time of day.
    std::unique_ptr<NetworkGame> network;
    if (commandLine.network != NetworkRole::none) {
        network = co_await NetworkGame::open(
            machine, commandLine, commandLine.headless ? 0 : kRemoteKeyMilliseconds, std::move(showNote));
        if (!network) {
            co_return PlayResult{Ending::played, 2};
        }
        if (!network->ready()) {
            co_return network->finish();
        }
    }
    const std::unique_ptr<PlaySetup> setup = setUpPlay(machine, commandLine, outputs, network.get());
    PlayResult result = co_await playRun(machine, *setup, network.get());
    if (network) {
        // Goodbye to the opponent; a game that ended early because of it says why.
        const PlayResult ended = network->finish();
        if (ended.status != 0) {
            result = ended;
        }
    }
    if (setup->recordedKeys && !commandLine.replay->error().empty()) {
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
