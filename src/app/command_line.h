// The program's options.
#pragma once

#include <optional>
#include <string>

namespace app {

struct CommandLine {
    // Backend.
    bool headless = false;
    std::string keysFile;  // headless: the keys to type, one line per entry; "-" is standard input
    // The emulated machine.
    std::optional<std::string> time;  // fixed time of day "HH:MM:SS"
    bool monochrome = false;
    // What a run leaves behind.
    std::string screenshotFile;  // PNG of the final screen
    std::string textDumpFile;    // characters of the final text grid
    std::string wavFile;         // everything the speaker played
    std::string logFile;         // the game log
    // The window.
    int scale = 0;  // 0: the largest that fits
    bool fullscreen = false;
    bool noAspect = false;
    bool mute = false;
};

// Parses argv into `out`. Returns the status to exit with at once (0 after --help, 2 after an
// unknown option or a bad value, with a one-line message), or none to go on and play.
std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& out);

}  // namespace app
