// Runs the game in a window with sound.
#include <iostream>
#include <memory>
#include <string>

#include "app/play.h"
#include "app/runs.h"
#include "hosts/sdl/window_host.h"
#include "machine/machine.h"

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

}  // namespace

int runWindow(const CommandLine& commandLine) {
    const hosts::sdl::WindowSettings settings{
        .scale = commandLine.scale,
        .fullscreen = commandLine.fullscreen,
        .squarePixels = commandLine.noAspect,
        .mute = commandLine.mute,
        .accelerated = commandLine.acceleratedRenderer,
    };
    std::string error;
    const std::unique_ptr<hosts::sdl::WindowHost> host = hosts::sdl::WindowHost::open(settings, error);
    if (!host) {
        std::cerr << "shellduel: " << error << '\n';
        return 1;
    }
    machine::Machine machine(*host,
                             {.monochromeAdapter = commandLine.monochrome, .fixedTime = commandLine.time});
    const SoundLink link(*host, machine.speaker);
    const PlayResult result = play(machine, commandLine);
    if (result.ending == Ending::refused || result.ending == Ending::disconnected) {
        // The refusal, or why the game over the network ended, stays in view until a key is
        // pressed or the window is closed.
        static_cast<void>(host->waitKey(machine.screen));
    }
    if (result.status == 0 && host->pictureFailed()) {
        return 1;
    }
    return result.status;
}

}  // namespace app
