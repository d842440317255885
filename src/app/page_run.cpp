// Runs the game in a web page with sound: the page is the browser build's window.
#include <memory>
#include <optional>

#include "app/play.h"
#include "app/run_outputs.h"
#include "app/runs.h"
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
};

std::unique_ptr<PageGame> pageGame;

}  // namespace

int runWindow(const CommandLine& commandLine) {
    pageGame = std::make_unique<PageGame>(commandLine);
    PageGame& page = *pageGame;
    // The log and the record are opened before anything starts: one that cannot be written is
    // told at once, and the other has replaced no old file.
    if (!openOutputs(page.commandLine, page.outputs)) {
        return 1;
    }
    page.machine.speaker.setDevice(&page.host);
    page.host.startSound(page.machine.speaker.entries());
    page.game.emplace(play(page.machine, page.commandLine, page.outputs));
    page.game->begin();
    page.host.run(page.machine, [&page] {
        page.host.stopSound();
        page.host.finish(page.machine.screen);
    });
    return 0;
}

}  // namespace app
