// Runs the game with no window: keys from a file, the final screen and the sound into files.
#include <cstdio>
#include <iostream>
#include <optional>
#include <span>
#include <string>

#include "app/backends.h"
#include "app/keys_file.h"
#include "app/play.h"
#include "app/run_outputs.h"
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

// Stops at the next key or frame once a stop signal has come. Keys from a file that stalls
// (a pipe, a terminal) are waited for a little at a time, so the game looks round meanwhile.
class StoppableHost final : public hosts::headless::HeadlessHost {
public:
    explicit StoppableHost(KeysFile& keys) : HeadlessHost(keys), keys_(&keys) {}
    explicit StoppableHost(std::string_view script) : HeadlessHost(script) {}
    bool keyWithin(int milliseconds) override {
        return keyPending() || keys_ == nullptr || keys_->readable(milliseconds);
    }
    std::optional<machine::Key> waitKey(const machine::Screen& screen) override {
        return stopSignal() != 0 ? std::nullopt : HeadlessHost::waitKey(screen);
    }
    bool animationFrame(const machine::Screen& screen) override {
        return stopSignal() == 0 && HeadlessHost::animationFrame(screen);
    }
    bool pause(const machine::Screen& screen, int milliseconds) override {
        return stopSignal() == 0 && HeadlessHost::pause(screen, milliseconds);
    }

private:
    KeysFile* keys_ = nullptr;
};

// The sound file, written as the sound is rendered.
class SoundFile final : public hosts::headless::SampleSink {
public:
    explicit SoundFile(hosts::files::OutputFile& file) : wav_(machine::kSampleRate, file) {}
    void samples(std::span<const std::int16_t> piece) override { wav_.write(piece); }
    // The lengths in the header, where the file can be rewound; the file is finished by its owner.
    void complete() { wav_.complete(); }

private:
    hosts::headless::WavStream wav_;
};

void writeText(hosts::files::OutputFile& file, const std::string& text) {
    if (file.stream() != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file.stream());
    }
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
    // Every output is opened before the game starts: one that cannot be written is told at once,
    // and no other has replaced an old file.
    RunOutputs outputs;
    if (!openOutputs(commandLine, outputs)) {
        return 1;
    }
    machine::Machine machine({.monochromeAdapter = commandLine.monochrome, .fixedTime = commandLine.time});
    // Only a run that writes the sound renders it, straight into the file; otherwise the speaker
    // drops its oldest note when the queue is full. Either way a long run needs no more memory
    // than a short one.
    std::optional<SoundFile> soundFile;
    if (outputs.sound) {
        soundFile.emplace(*outputs.sound);
        host->sendSoundTo(&*soundFile);
        machine.speaker.setDevice(&*host);
    }
    const PlayResult result = machine::runToEnd(machine, *host, play(machine, commandLine, outputs));

    bool written = true;
    if (outputs.picture) {
        hosts::files::encodePng(*outputs.picture, machine.screen);
        written = finished(outputs.picture, "screenshot") && written;
    }
    if (outputs.text) {
        writeText(*outputs.text, hosts::files::textDump(machine.screen));
        written = finished(outputs.text, "text dump") && written;
    }
    if (soundFile) {
        host->recording(machine.speaker.entries());
        soundFile->complete();
        written = finished(outputs.sound, "sound") && written;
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
