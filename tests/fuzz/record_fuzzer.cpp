// Reads arbitrary text as a game record, and checks that every typed line reads back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "app/game_record.h"
#include "machine/line_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(text);
        app::GameRecord record;
        std::string error;
        if (app::readGameRecord(in, record, error) != error.empty()) {
            std::abort();  // a record is read, or refused with a reason, never both or neither
        }
    }
    // The input as typed lines: each, written into a record, must read back the same.
    std::string written = std::string(app::kRecordHeader) + "\ntime 12:00:07\n";
    std::size_t lines = 0;
    std::string_view rest(text);
    std::vector<std::string> typed;
    while (!rest.empty()) {
        std::string_view line = rest.substr(0, std::min(rest.size(), machine::kMaxLineLength));
        rest.remove_prefix(line.size());
        typed.emplace_back(line);
        written += std::to_string(lines++) + " " + app::escapedLine(line) + "\n";
    }
    std::istringstream in(written);
    app::GameRecord record;
    std::string error;
    if (!app::readGameRecord(in, record, error) || record.lines.size() != typed.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (record.lines[i].text != typed[i]) {
            std::abort();
        }
    }
    return 0;
}
