// Standard input, output and error made safe to rely on before the program opens any file.
#pragma once

namespace app {

// Gives each of descriptors 0, 1 and 2 that is closed /dev/null, so that no file the program opens
// later takes its number and is then written as standard output or error (as /dev/stderr would
// name it). Writing to a closed pipe fails as an error to report, instead of ending the program.
// Called first thing.
void guardStandardStreams();

// True when standard input was closed when the program started.
bool standardInputWasClosed();

}  // namespace app
