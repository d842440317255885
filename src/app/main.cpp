// The program's entry: reads the options and runs the game in a window or headless.
#include "app/backends.h"
#include "app/command_line.h"
#include "app/standard_streams.h"

int main(int argc, char** argv) {
    app::guardStandardStreams();
    app::CommandLine commandLine;
    if (const std::optional<int> status = app::parseCommandLine(argc, argv, commandLine)) {
        return *status;
    }
    return commandLine.headless ? app::runHeadless(commandLine) : app::runWindow(commandLine);
}
