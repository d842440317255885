// Ending a headless run in good order on an interrupt or a termination signal.
#pragma once

namespace app {

// From now on SIGINT and SIGTERM ask the run to stop at its next key or animation frame, so that
// every file it writes is left whole. A second such signal ends the program at once. A signal
// that was ignored when the program started is left ignored.
void catchStopSignals();

// The signal that asked the run to stop; 0 while none has.
int stopSignal();

}  // namespace app
