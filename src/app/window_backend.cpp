// Runs the game in a window with sound, with the settings the player kept from the last run.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/backends.h"
#include "app/play.h"
#include "app/run_outputs.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "hosts/sdl/window_host.h"
#include "machine/machine.h"
#include "machine/task.h"

namespace app {
namespace {

// Keeps the sound device on the speaker's queue exactly as long as the machine lives.
class SoundLink {
public:
    SoundLink(hosts::sdl::WindowHost& host, machine::Speaker& speaker) : host_(host) {
        speaker.setDevice(&host);
        host.startSound(speaker.entries());
    }
    ~SoundLink() { host_.stopSound(); }
    SoundLink(const SoundLink&) = delete;
    SoundLink& operator=(const SoundLink&) = delete;

private:
    hosts::sdl::WindowHost& host_;
};

Settings settingsOfWindow(const hosts::sdl::WindowSettings& window) {
    return {.scale = window.scale,
            .fullscreen = window.fullscreen,
            .squarePixels = window.squarePixels,
            .mute = window.mute};
}

}  // namespace

int runWindow(const CommandLine& commandLine) {
    const char* const home = std::getenv("HOME");
    const std::optional<std::filesystem::path> config = configFolder(std::getenv("XDG_CONFIG_HOME"), home);
    LoadedSettings saved;
    if (config) {
        saved = loadSettings(settingsFile(*config));
        if (!saved.complaint.empty()) {
            std::cerr << "shellduel: " << saved.complaint << '\n';
        }
    }
    const Settings started = startingSettings(saved.settings, commandLine);
    const hosts::sdl::WindowSettings settings{
        .scale = started.scale,
        .fullscreen = started.fullscreen,
        .squarePixels = started.squarePixels,
        .mute = started.mute,
        .accelerated = commandLine.acceleratedRenderer,
        .screenshotFolder = screenshotFolder(config, home),
    };
    // The log and the record are opened before anything starts: one that cannot be written is
    // told at once, and the other has replaced no old file.
    RunOutputs outputs;
    if (!openOutputs(commandLine, outputs)) {
        return 1;
    }
    std::string error;
    const std::unique_ptr<hosts::sdl::WindowHost> host = hosts::sdl::WindowHost::open(settings, error);
    if (!host) {
        std::cerr << "shellduel: " << error << '\n';
        return 1;
    }
    machine::Machine machine({.monochromeAdapter = commandLine.monochrome, .fixedTime = commandLine.time});
    const SoundLink link(*host, machine.speaker);
    if (commandLine.replay) {
        host->showReplay();
    }
    machine::Task<PlayResult> game =
        play(machine, commandLine, outputs,
             [&host](std::string_view text, bool held) { host->showNote(std::string(text), held); });
    game.begin();
    host->loop(machine);
    const PlayResult result = game.result();
    if (result.ending == Ending::refused || result.ending == Ending::disconnected) {
        // The refusal, or why the game over the network ended, stays in view until a key is
        // pressed or the window is closed.
        host->holdUntilKey(machine.screen);
    }
    // Only what the player changed in the window is written, and only when something was.
    const SettingsChange change = changedSettings(started, settingsOfWindow(host->currentSettings()));
    if (change.any()) {
        const std::string complaint =
            config ? saveSettings(*config, change)
                   : "cannot keep the settings: neither HOME nor XDG_CONFIG_HOME names a folder for them";
        if (!complaint.empty()) {
            std::cerr << "shellduel: " << complaint << '\n';
        }
    }
    if (result.status == 0 && host->pictureFailed()) {
        return 1;
    }
    return result.status;
}

}  // namespace app
