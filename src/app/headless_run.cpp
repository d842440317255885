// Runs the game with no window: keys from a file, the final screen and the sound into files.
#include <cstdio>
#include <iostream>
#include <optional>
#include <span>
#include <string>

#include "app/keys_file.h"
#include "app/play.h"
#include "app/runs.h"
#include "app/stop_signals.h"
#include "hosts/files/output_file.h"
#include "hosts/files/png_writer.h"
#include "hosts/files/text_dump.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/wav_writer.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace app {
namespace {

// Stops at the next key or frame once a stop signal has come.
class StoppableHost final : public hosts::headless::HeadlessHost {
public:
    using HeadlessHost::HeadlessHost;
    std::optional<machine::Key> waitKey(const machine::Screen& screen) override {
        return stopSignal() != 0 ? std::nullopt : HeadlessHost::waitKey(screen);
    }
    bool animationFrame(const machine::Screen& screen) override {
        return stopSignal() == 0 && HeadlessHost::animationFrame(screen);
    }
    bool pause(const machine::Screen& screen, int milliseconds) override {
        return stopSignal() == 0 && HeadlessHost::pause(screen, milliseconds);
    }
};

// The sound file, written as the sound is rendered.
class SoundFile final : public hosts::headless::SampleSink {
public:
    explicit SoundFile(const std::string& path) : wav_(path, hosts::headless::kRecordingSampleRate) {}
    void samples(std::span<const std::int16_t> piece) override { wav_.write(piece); }
    bool finish() { return wav_.finish(); }
    // Why the file could not be opened, empty when it was.
    const std::string& error() const { return wav_.error(); }

private:
    hosts::headless::WavStream wav_;
};

bool writeText(const std::string& path, const std::string& text) {
    hosts::files::OutputFile file(path);
    if (file.stream() != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file.stream());
    }
    return file.commit();
}

// One line on standard error when an output cannot be written; false then.
bool reported(bool written, const std::string& what, const std::string& path) {
    if (!written) {
        std::cerr << "shellduel: cannot write the " << what << " " << path << '\n';
    }
    return written;
}

}  // namespace

int runHeadless(const CommandLine& commandLine) {
    // Before the keys are read: reading them may wait on a pipe or a terminal.
    catchStopSignals();
    // A replay types the record's lines; the keyboard has none.
    std::optional<KeysFile> keysFile;
    if (!commandLine.replay) {
        keysFile.emplace(commandLine.keysFile);
        if (!keysFile->error().empty()) {
            std::cerr << "shellduel: cannot read the keys file " << commandLine.keysFile << ": "
                      << keysFile->error() << '\n';
            return 2;
        }
    }
    std::optional<StoppableHost> host;
    if (keysFile) {
        host.emplace(*keysFile);
    } else {
        host.emplace(std::string_view());
    }
    machine::Machine machine({.monochromeAdapter = commandLine.monochrome, .fixedTime = commandLine.time});
    // Only a run that writes the sound renders it, straight into the file; otherwise the speaker
    // drops its oldest note when the queue is full. Either way a long run needs no more memory
    // than a short one.
    std::optional<SoundFile> soundFile;
    if (!commandLine.wavFile.empty()) {
        soundFile.emplace(commandLine.wavFile);
        // Written as the game goes: one that cannot be opened is told before the game starts.
        if (!soundFile->error().empty()) {
            std::cerr << "shellduel: cannot write the sound " << commandLine.wavFile << ": "
                      << soundFile->error() << '\n';
            return 1;
        }
        host->sendSoundTo(&*soundFile);
        machine.speaker.setDevice(&*host);
    }
    const PlayResult result = machine::runToEnd(machine, *host, play(machine, commandLine));

    bool written = true;
    if (!commandLine.screenshotFile.empty()) {
        written = reported(hosts::files::writePng(commandLine.screenshotFile, machine.screen), "screenshot",
                           commandLine.screenshotFile) &&
                  written;
    }
    if (!commandLine.textDumpFile.empty()) {
        written = reported(writeText(commandLine.textDumpFile, hosts::files::textDump(machine.screen)),
                           "text dump", commandLine.textDumpFile) &&
                  written;
    }
    if (soundFile) {
        host->recording(machine.speaker.entries());
        written = reported(soundFile->finish(), "sound", commandLine.wavFile) && written;
    }
    bool keysRead = true;
    if (keysFile && !keysFile->error().empty()) {
        std::cerr << "shellduel: cannot read the keys file " << commandLine.keysFile << ": "
                  << keysFile->error() << '\n';
        keysRead = false;
    }
    if (const int signal = stopSignal(); signal != 0) {
        return 128 + signal;
    }
    if (!keysRead) {
        return 2;
    }
    if (result.status != 0) {
        return result.status;
    }
    return written ? 0 : 1;
}

}  // namespace app
