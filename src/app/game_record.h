// Game records: the time of day a run started with and every line typed in it, for a replay.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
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

// Reads a game record from its file a line at a time, as a replay plays it: the memory it takes
// is that of its longest line, whatever the size of the file.
class RecordReader {
public:
    // Opens the file and reads its header and time of day; a fault shows in error().
    explicit RecordReader(const std::string& path);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // What is wrong: "line N: ..." naming the line, or why the file cannot be read; empty while
    // all is well.
    const std::string& error() const { return error_; }
    // "HH:MM:SS", once the header has been read.
    const std::string& timeOfDay() const { return timeOfDay_; }
    // The next typed line; false at the end of the record or at a fault, which error() then names.
    // A line is given only once its line end has been read: a record cut short in the middle of
    // a line is refused at that line.
    bool next(RecordedLine& line);
    // Reads every line to the end, then goes back to the first typed line; false with error() at
    // the first fault. A file that cannot be read twice (a pipe) is left as it is and checked as
    // it plays.
    bool checkWhole();

private:
    bool readHeader();
    bool nextText(bool& cut);
    bool failAt(const std::string& what);

    int descriptor_ = -1;
    std::string error_;
    std::string timeOfDay_;
    std::string text_;          // the line being read, without its line end
    std::vector<char> buffer_;  // a piece of the file as it was read
    std::size_t filled_ = 0;    // bytes of buffer_ read from the file
    std::size_t taken_ = 0;     // bytes of buffer_ taken into lines
    bool atEnd_ = false;        // the file has no more to read
    int number_ = 0;            // of the last line read
    long long latest_ = 0;      // the milliseconds of the last typed line
};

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
    RecordedKeys(RecordReader& record, const machine::Machine* pacedBy);
    machine::Task<std::optional<machine::TypedKey>> nextKey() override;

private:
    RecordReader& record_;
    const machine::Machine* pacedBy_;
    std::optional<RecordedLine> line_;  // the line being typed
    std::size_t character_ = 0;         // the line's length stands for its Enter
    double start_;
};

}  // namespace app
