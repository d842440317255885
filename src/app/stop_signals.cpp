// Ending a headless run in good order on an interrupt, a termination or a closed terminal.
#include "app/stop_signals.h"

#include <csignal>
#include <initializer_list>

#include "hosts/files/output_file.h"

namespace app {

namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void catchSignal(int number) {
    caught = number;
    hosts::files::stopWaitingWrites();
}

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = catchSignal;
    sigemptyset(&action.sa_mask);
    // No restart: a read that waits for keys returns, and the run sees the stop at once.
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    // A closed terminal (SIGHUP) ends the run as a termination does.
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored when the program started (a run in the background, under nohup) stays so.
        struct sigaction before {};
        if (sigaction(number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
            sigaction(number, &action, nullptr);
        }
    }
}

int stopSignal() {
    return caught;
}

}  // namespace app
