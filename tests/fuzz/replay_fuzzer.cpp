// Plays arbitrary bytes as a game record file through the replay's way: the record read from a
// real file as it plays, its lines typed by the replay's key source, and the game log, a new
// record and the text of the screen written through the program's own output files. A record that
// is refused must name its fault; one that plays must come out of the new record line for line as
// it was typed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_record.h"
#include "game/battle_cycle.h"
#include "game/run.h"
#include "game/start_up.h"
#include "hosts/files/output_file.h"
#include "hosts/files/text_dump.h"
#include "hosts/headless/headless_host.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace {

// A folder of this process's own for the files of every input, removed when the process ends.
const std::filesystem::path& folder() {
    static const std::filesystem::path made = [] {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::string name = (base / "replay_fuzzer_XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) {
            std::abort();
        }
        return std::filesystem::path(name);
    }();
    static const bool removing = [] {
        return std::atexit([] {
                   std::error_code ignored;
                   std::filesystem::remove_all(folder(), ignored);
               }) == 0;
    }();
    static_cast<void>(removing);
    return made;
}

void writeWhole(const std::filesystem::path& path, std::string_view text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        std::abort();
    }
}

// The typed lines of a record file that plays without a fault.
std::vector<std::string> linesOf(const std::filesystem::path& path) {
    app::RecordReader reader(path.string());
    std::vector<std::string> lines;
    app::RecordedLine line;
    while (reader.next(line)) {
        lines.push_back(line.text);
    }
    if (!reader.error().empty()) {
        std::abort();  // a record the game wrote is always read back
    }
    return lines;
}

// Takes every line the game reads, for the new record and for the comparison.
class Lines final : public machine::LineObserver {
public:
    explicit Lines(app::RecordWriter& writer) : writer_(writer) {}
    void lineEntered(std::string_view line) override {
        writer_.lineEntered(line);
        typed.emplace_back(line);
    }
    std::vector<std::string> typed;

private:
    app::RecordWriter& writer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path record = folder() / "game.rec";
    writeWhole(record, std::string_view(reinterpret_cast<const char*>(data), size));
    app::RecordReader reader(record.string());
    const bool checked = reader.checkWhole();
    if (checked != reader.error().empty()) {
        std::abort();  // read, or refused with a reason, never both or neither
    }
    if (!checked) {
        return 0;
    }
    hosts::headless::HeadlessHost host(std::string_view{});
    machine::MachineSettings settings;
    settings.fixedTime = reader.timeOfDay();
    auto machine = std::make_unique<machine::Machine>(settings);
    app::RecordedKeys keys(reader, nullptr);

    hosts::files::OutputFile log((folder() / "log.jsonl").string(), hosts::files::Placing::atFirstLine);
    hosts::files::OutputFile again((folder() / "again.rec").string(), hosts::files::Placing::atFirstLine);
    app::RecordWriter writer(again.stream(), reader.timeOfDay());
    Lines lines(writer);
    auto run = std::make_unique<game::Run>();
    run->log = game::GameLog(log.stream());
    {
        const machine::Wiring wiring(*machine, {&keys, &lines});
        machine::runToEnd(*machine, host, game::startUp(*machine, run->options, run->state, run->music));
        if (machine->running()) {
            machine::runToEnd(*machine, host, game::runBattles(*machine, machine->random, *run));
        }
    }
    hosts::files::OutputFile text((folder() / "screen.txt").string());
    const std::string dump = hosts::files::textDump(machine->screen);
    std::fwrite(dump.data(), 1, dump.size(), text.stream());
    // A record checked whole plays to its end without a fault, and every output is written.
    if (!reader.error().empty() || !log.commit() || !again.commit() || !text.commit()) {
        std::abort();
    }
    if (linesOf(folder() / "again.rec") != lines.typed) {
        std::abort();
    }
    return 0;
}
