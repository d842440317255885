// The program's options.
#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "platform/clock.h"

namespace app {

std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& out) {
    CLI::App options("A cannon duel for two players on one keyboard.", "shellduel");
    options.get_formatter()->column_width(24);

    options.add_flag("--headless", out.headless, "Run with no window and no sound device, typing --keys");
    options
        .add_option("--keys", out.keysFile,
                    "Lines to type in a headless run, each then Enter; - is standard input")
        ->type_name("FILE");
    const CLI::Validator timeOfDay(
        [](const std::string& text) {
            return platform::isTimeOfDay(text) ? std::string() : "not a time of day HH:MM:SS: " + text;
        },
        "", "time of day");
    options
        .add_option("--time", out.time, "Fix the time of day the game reads (it seeds the random numbers)")
        ->type_name("HH:MM:SS")
        ->check(timeOfDay);
    options.add_flag("--monochrome", out.monochrome, "Pretend the machine has a monochrome adapter");
    options.add_option("--screenshot", out.screenshotFile, "Save the final screen as a PNG picture")
        ->type_name("FILE.png");
    options.add_option("--text-dump", out.textDumpFile, "Save the characters of the final screen as text")
        ->type_name("FILE");
    options.add_option("--wav", out.wavFile, "Save everything the speaker played as a WAV file")
        ->type_name("FILE");
    options.add_option("--log", out.logFile, "Write the game log to a file")->type_name("FILE");
    options.add_option("--scale", out.scale, "Window size as a whole multiple of the screen, 1 to 16")
        ->type_name("N")
        ->check(CLI::Range(1, 16).description(""));
    options.add_flag("--fullscreen", out.fullscreen, "Start in fullscreen (Alt+Enter or F11 switches)");
    options.add_flag("--no-aspect", out.noAspect, "Show square pixels instead of the 4:3 monitor shape");
    options.add_flag("--mute", out.mute, "Start with the sound off (Ctrl+M switches)");

    try {
        options.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << options.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "shellduel: " << error.what() << " (see --help)\n";
        return 2;
    }
    if (out.headless != !out.keysFile.empty()) {
        std::cerr << "shellduel: --headless and --keys FILE go together (see --help)\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace app
