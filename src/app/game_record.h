// Game records: the time of day a run started with and every line typed in it, for a replay.
#pragma once

#include <chrono>
#include <cstdio>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace app {

inline constexpr std::string_view kRecordHeader = "shellduel-record 1";

struct RecordedLine {
    long long milliseconds = 0;  // since the run started
    std::string text;            // the typed characters, codes of the PC character set
};

struct GameRecord {
    std::string timeOfDay;  // "HH:MM:SS"
    std::vector<RecordedLine> lines;
};

// Reads a whole record and checks every line of it. On a fault returns false with `error` naming
// the line number and what is wrong with it.
bool readGameRecord(std::istream& in, GameRecord& record, std::string& error);

// A typed line as the record holds it: printable ASCII as it is, a backslash doubled, any other
// code as \xHH.
std::string escapedLine(std::string_view codes);

// Writes the record of a run as it goes: the header and time at once, then each line as it ends.
class RecordWriter final : public machine::LineObserver {
public:
    RecordWriter(std::FILE* file, std::string_view timeOfDay);
    void lineEntered(std::string_view line) override;
    // True once a line could not be written.
    bool failed() const { return std::ferror(file_) != 0; }

private:
    std::FILE* file_;
    std::chrono::steady_clock::time_point start_;
};

// Types the lines of a record, each then Enter; paced, at the times they were typed, otherwise at once.
class RecordedKeys final : public machine::KeySource {
public:
    // Paced by the play time of `pacedBy`, or at once without it.
    RecordedKeys(const GameRecord& record, const machine::Machine* pacedBy);
    machine::Task<std::optional<machine::TypedKey>> nextKey() override;

private:
    const GameRecord& record_;
    const machine::Machine* pacedBy_;
    std::size_t line_ = 0;
    std::size_t character_ = 0;  // the line's length stands for its Enter
    double start_;
};

}  // namespace app
