// Ending a headless run in good order on an interrupt, a termination or a closed terminal.
#pragma once

namespace app {

// From now on SIGINT, SIGTERM and SIGHUP ask the run to stop at its next key or animation frame,
// so that every file it writes is left whole, and no write waits on a stalled pipe any more. A
// second such signal ends the program at once. A signal that was ignored when the program started
// is left ignored.
void catchStopSignals();

// The signal that asked the run to stop; 0 while none has.
int stopSignal();

}  // namespace app
