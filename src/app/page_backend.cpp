// Runs the game in a web page with sound: the page is the browser build's window.
#include <array>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/backends.h"
#include "app/play.h"
#include "app/run_outputs.h"
#include "hosts/web/page_host.h"
#include "machine/machine.h"
#include "machine/task.h"

namespace app {

namespace {

// The game outlives the program's entry: the browser's frames run it once main has returned.
struct PageGame {
    explicit PageGame(const CommandLine& line)
        : commandLine(line),
          host(line.mute),
          machine({.monochromeAdapter = line.monochrome, .fixedTime = line.time}) {}

    CommandLine commandLine;
    RunOutputs outputs;
    hosts::web::PageHost host;
    machine::Machine machine;
    std::optional<machine::Task<PlayResult>> game;
    bool ended = false;
};

std::unique_ptr<PageGame> pageGame;

// Opens the outputs and starts the game on the browser's frames; false when an output cannot be
// opened, which the outputs have told.
bool startPageGame(const CommandLine& commandLine) {
    pageGame = std::make_unique<PageGame>(commandLine);
    PageGame& page = *pageGame;
    // The log and the record are opened before anything starts: one that cannot be written is
    // told at once, and the other has replaced no old file.
    if (!openOutputs(page.commandLine, page.outputs)) {
        return false;
    }
    page.machine.speaker.setDevice(&page.host);
    page.host.startSound(page.machine.speaker.entries());
    page.game.emplace(play(page.machine, page.commandLine, page.outputs));
    page.game->begin();
    if (page.commandLine.replay) {
        page.host.showReplay();
    }
    page.host.start(page.machine, [&page] {
        page.host.stopSound();
        page.host.finish(page.machine.screen);
        page.ended = true;
    });
    return true;
}

}  // namespace

int runWindow(const CommandLine& commandLine) {
    return startPageGame(commandLine) ? 0 : 1;
}

}  // namespace app

// A new battle once the last one has ended, with the same options at the time of day
// `secondsOfDay` after midnight: a whole new run, with a machine, outputs and game of its own, as
// a fresh start of the program gives. The old run's files are closed before the new one opens
// them again. Called from the page's script, which the build exports it to. Returns 1 when the
// new run has started. A replay, whose record has been read as it played, cannot start again.
extern "C" int shellduelPlayAgain(int secondsOfDay) {
    constexpr int kSecondsADay = 24 * 60 * 60;
    if (!app::pageGame || !app::pageGame->ended || app::pageGame->commandLine.replay || secondsOfDay < 0 ||
        secondsOfDay >= kSecondsADay) {
        return 0;
    }
    app::CommandLine commandLine = app::pageGame->commandLine;
    std::array<char, 16> time{};
    std::snprintf(time.data(), time.size(), "%02d:%02d:%02d", secondsOfDay / 3600, secondsOfDay / 60 % 60,
                  secondsOfDay % 60);
    commandLine.time = time.data();
    app::pageGame.reset();
    return app::startPageGame(commandLine) ? 1 : 0;
}
