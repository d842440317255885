// Runs the game in a web page with sound: the page is the browser build's window.
#include "app/play.h"
#include "app/runs.h"
#include "hosts/web/page_host.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace app {

int runWindow(const CommandLine& commandLine) {
    hosts::web::PageHost host(commandLine.mute);
    machine::Machine machine({.monochromeAdapter = commandLine.monochrome, .fixedTime = commandLine.time});
    machine.speaker.setDevice(&host);
    host.startSound(machine.speaker.entries());
    const PlayResult result = machine::runToEnd(machine, host, play(machine, commandLine));
    host.stopSound();
    host.finish(machine.screen);
    return result.status;
}

}  // namespace app
