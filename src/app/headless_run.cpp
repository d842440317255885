// Runs the game with no window: keys from a file, the final screen and the sound into files.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/play.h"
#include "app/runs.h"
#include "hosts/files/png_writer.h"
#include "hosts/files/text_dump.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/wav_writer.h"
#include "machine/machine.h"

namespace app {
namespace {

std::optional<std::string> readKeys(const std::string& path) {
    std::ostringstream text;
    if (path == "-") {
        text << std::cin.rdbuf();
        return text.str();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    text << file.rdbuf();
    if (file.bad()) {
        return std::nullopt;
    }
    return text.str();
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return static_cast<bool>(file);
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
    // A replay types the record's lines; the keyboard has none.
    const std::optional<std::string> keys =
        commandLine.replay ? std::optional<std::string>(std::string()) : readKeys(commandLine.keysFile);
    if (!keys) {
        std::cerr << "shellduel: cannot read the keys file " << commandLine.keysFile << '\n';
        return 2;
    }
    hosts::headless::HeadlessHost host(*keys);
    machine::Machine machine(host,
                             {.monochromeAdapter = commandLine.monochrome, .fixedTime = commandLine.time});
    // Only a run that writes the sound keeps a recording of it; otherwise the speaker drops its
    // oldest note when the queue is full, and a long run needs no more memory than a short one.
    if (!commandLine.wavFile.empty()) {
        machine.speaker.setDevice(&host);
    }
    const PlayResult result = play(machine, commandLine);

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
    if (!commandLine.wavFile.empty()) {
        const std::vector<std::int16_t>& samples = host.recording(machine.speaker.entries());
        written = reported(hosts::headless::writeWav(commandLine.wavFile, samples,
                                                     hosts::headless::kRecordingSampleRate),
                           "sound", commandLine.wavFile) &&
                  written;
    }
    if (result.status != 0) {
        return result.status;
    }
    return written ? 0 : 1;
}

}  // namespace app
