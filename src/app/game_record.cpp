// Game records: writing one line by line as a run goes, and reading one back as it plays.
#include "app/game_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "machine/clock.h"
#include "machine/line_input.h"

namespace app {

namespace {

// A run is kept as text: a header line, the time of day, then each entered line with its
// milliseconds and unprintable characters escaped. RecordWriter appends and flushes these lines;
// RecordReader fetches them through nextText, which parseLine and unescaped turn back into typed
// text, and RecordedKeys hands that out key by key. The reader's methods share one buffer, a line
// number and an error, and once the error is set no further line is read. Its constructor consumes
// the header, so next starts at the first typed line, and checkWhole rewinds to that same point.
constexpr std::string_view kTimePrefix = "time ";
constexpr int kReplayKeyMilliseconds = 60;  // pace of the characters of a replayed line
// Longer than any line a record holds (the milliseconds, a space, every character as \xHH), so
// that a file of one endless line is refused without being held.
constexpr std::size_t kLongestRecordLine = 4096;
static_assert(kLongestRecordLine >
              std::char_traits<char>::length("1000000000000 ") + 4 * machine::kMaxLineLength);
constexpr std::size_t kReadPiece = 65536;

// Takes either case, though escapedLine writes capitals; -1 marks a character that is no hex
// digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Undoes escapedLine; false with a reason for text that it cannot have written.
bool unescaped(std::string_view text, std::string& codes, std::string& reason) {
    codes.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            if (c < ' ' || c > '~') {
                reason = "a character that is not written as \\xHH";
                return false;
            }
            codes += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            codes += '\\';
            ++i;
            continue;
        }
        // The escape is four characters long, so i + 3 must still be inside the text. \x82 gives 8
        // * 16 + 2 = 130; skipping 3 here and 1 in the loop lands behind it.
        if (i + 3 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 &&
            hexDigit(text[i + 3]) >= 0) {
            codes += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
            i += 3;
            continue;
        }
        reason = "a backslash that is neither \\\\ nor \\xHH";
        return false;
    }
    // Measured after decoding, because one typed character may take four in the record.
    if (codes.size() > machine::kMaxLineLength) {
        reason = "a line longer than " + std::to_string(machine::kMaxLineLength) + " characters";
        return false;
    }
    return true;
}

// "<milliseconds> <text>": the time since the start, a space, the escaped line.
bool parseLine(std::string_view text, long long earliest, RecordedLine& line, std::string& reason) {
    // Without a space, find gives npos and min turns it into the text's size, which the next check
    // refuses. "1500 45" gives 4, and the typed line starts at 5; "1500 " is a valid empty line.
    const std::size_t digits = std::min(text.find(' '), text.size());
    // A line always has the space after its milliseconds, also when nothing was typed before Enter.
    if (digits == 0 || digits == text.size() ||
        !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(digits),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        reason = "expected the milliseconds since the start, a space and the typed line";
        return false;
    }
    // Only digits get this far, so a sign is already refused; a number too large for the type
    // comes back as a fault.
    const auto [end, fault] = std::from_chars(text.data(), text.data() + digits, line.milliseconds);
    if (fault != std::errc() || line.milliseconds > machine::kLongestRun) {
        reason = "the milliseconds are out of range";
        return false;
    }
    // Equal times pass, since two lines can be entered within one millisecond.
    if (line.milliseconds < earliest) {
        reason = "the time goes back before the line above";
        return false;
    }
    return unescaped(text.substr(digits + 1), line.text, reason);
}

}  // namespace

// Does not report failure by itself: a file that cannot be opened or has a bad header leaves its
// reason in error_.
RecordReader::RecordReader(const std::string& path) : buffer_(kReadPiece) {
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    readHeader();
}

RecordReader::~RecordReader() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

// Keeps the first fault, so a read error found by nextText is not replaced by a caller's vaguer
// message. Returns false so that callers can return its result directly.
bool RecordReader::failAt(const std::string& what) {
    if (error_.empty()) {
        error_ = "line " + std::to_string(number_) + ": " + what;
    }
    return false;
}

// The next line into text_, without its line end; false at the end of the file or on a fault.
// `cut` tells a last line that has no line end.
bool RecordReader::nextText(bool& cut) {
    text_.clear();
    cut = false;
    if (!error_.empty()) {
        return false;
    }
    // Each pass takes what the buffer holds up to a line end. A line split between two reads grows
    // in text_ across passes, and the buffer is refilled only once all of it has been taken.
    for (;;) {
        const char* const begin = buffer_.data() + taken_;
        const std::size_t left = filled_ - taken_;
        const auto* const end = static_cast<const char*>(std::memchr(begin, '\n', left));
        const std::size_t piece = end != nullptr ? static_cast<std::size_t>(end - begin) : left;
        // Tested before appending, so text_ never outgrows the limit. The line is not finished,
        // hence not yet counted, and number_ is raised for the message.
        if (text_.size() + piece > kLongestRecordLine) {
            ++number_;
            return failAt("longer than any line of a game record");
        }
        text_.append(begin, piece);
        taken_ += piece;
        if (end != nullptr) {
            ++taken_;
            ++number_;
            if (!text_.empty() && text_.back() == '\r') {
                text_.pop_back();
            }
            return true;
        }
        // Text left over at the end is returned once as a cut line; the call after that returns
        // false with error_ still empty, which is how callers tell a plain end from a fault.
        if (atEnd_) {
            cut = !text_.empty();
            number_ += cut ? 1 : 0;
            return cut;
        }
        ssize_t count = 0;
        // A read interrupted by a signal has failed without reaching the end, so it is tried
        // again.
        do {
            count = ::read(descriptor_, buffer_.data(), buffer_.size());
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            error_ = std::string("cannot be read: ") + std::strerror(errno);
            return false;
        }
        filled_ = static_cast<std::size_t>(count);
        taken_ = 0;
        atEnd_ = count == 0;
    }
}

bool RecordReader::readHeader() {
    bool cut = false;
    if (!nextText(cut)) {
        // number_ counts the lines already read, so the missing one is the next.
        ++number_;
        return failAt("the record is empty");
    }
    if (text_ != kRecordHeader) {
        return failAt("not a game record of this version; expected \"" + std::string(kRecordHeader) + "\"");
    }
    if (cut) {
        return failAt("cut short: the line has no line end");
    }
    if (!nextText(cut)) {
        ++number_;
        return failAt("the time of day is missing");
    }
    const std::string_view line(text_);
    if (!line.starts_with(kTimePrefix) || !machine::isTimeOfDay(line.substr(kTimePrefix.size()))) {
        return failAt("expected the time of day as \"time HH:MM:SS\"");
    }
    if (cut) {
        return failAt("cut short: the line has no line end");
    }
    timeOfDay_ = text_.substr(kTimePrefix.size());
    // Also needed after checkWhole, whose first pass leaves the last line's time here; the second
    // pass would otherwise refuse earlier lines.
    latest_ = 0;
    return true;
}

// False means the end or a fault, told apart by error_; `line` may be partly overwritten in either
// a refused or a cut line.
bool RecordReader::next(RecordedLine& line) {
    bool cut = false;
    if (!nextText(cut)) {
        return false;
    }
    std::string reason;
    if (!parseLine(text_, latest_, line, reason)) {
        return failAt(reason);
    }
    // A last line without its line end is refused even if it parses: "1500 4" could be the start
    // of "1500 45".
    if (cut) {
        return failAt("cut short: the line has no line end");
    }
    latest_ = line.milliseconds;
    return true;
}

bool RecordReader::checkWhole() {
    if (!error_.empty()) {
        return false;
    }
    // Asks for the position only to learn whether the input can be rewound. A pipe cannot, so it
    // is left unread here and its faults appear as it plays.
    if (::lseek(descriptor_, 0, SEEK_CUR) < 0) {
        return true;
    }
    RecordedLine line;
    while (next(line)) {
    }
    if (!error_.empty()) {
        return false;
    }
    if (::lseek(descriptor_, 0, SEEK_SET) < 0) {
        error_ = std::string("cannot be read again: ") + std::strerror(errno);
        return false;
    }
    // The buffer still holds bytes of the first pass; emptying it and clearing atEnd_ forces a
    // fresh read from the start.
    filled_ = 0;
    taken_ = 0;
    atEnd_ = false;
    number_ = 0;
    return readHeader();
}

std::string escapedLine(std::string_view codes) {
    std::string text;
    constexpr std::string_view kHex = "0123456789ABCDEF";
    for (const char c : codes) {
        // Doubled so that a typed \x41 is read back as four characters, not as one A.
        if (c == '\\') {
            text += "\\\\";
        } else if (c >= ' ' && c <= '~') {
            text += c;
        } else {
            // Where char is signed, code 130 would be negative and index outside kHex; unsigned,
            // it gives 8 and 2, so \x82.
            const auto code = static_cast<unsigned char>(c);
            text += "\\x";
            text += kHex[code / 16];
            text += kHex[code % 16];
        }
    }
    return text;
}

// Times count from construction, on a steady clock that setting the system's time does not move,
// so they never go backwards as parseLine requires.
RecordWriter::RecordWriter(std::FILE* file, std::string_view timeOfDay)
    : file_(file), start_(std::chrono::steady_clock::now()) {
    std::fprintf(file_, "%.*s\ntime %.*s\n", static_cast<int>(kRecordHeader.size()), kRecordHeader.data(),
                 static_cast<int>(timeOfDay.size()), timeOfDay.data());
    std::fflush(file_);
}

void RecordWriter::lineEntered(std::string_view line) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    const std::string text = escapedLine(line);
    std::fprintf(file_, "%lld %s\n", static_cast<long long>(elapsed.count()), text.c_str());
    // Flushed line by line, so that a run that ends abruptly still leaves the lines entered so
    // far.
    std::fflush(file_);
}

// With no machine to pace by, keys come without any wait.
RecordedKeys::RecordedKeys(RecordReader& record, const machine::Machine* pacedBy)
    : record_(record), pacedBy_(pacedBy), start_(pacedBy != nullptr ? pacedBy->playMilliseconds() : 0.0) {}

// One key per call: the line's characters in turn, then Enter, so an empty line gives Enter alone.
// No key means the record ended or had a fault.
machine::Task<std::optional<machine::TypedKey>> RecordedKeys::nextKey() {
    if (!line_) {
        RecordedLine next;
        if (!record_.next(next)) {
            co_return std::nullopt;
        }
        line_ = std::move(next);
        character_ = 0;
    }
    const RecordedLine& line = *line_;
    const std::size_t index = character_;
    machine::TypedKey typed;
    if (index < line.text.size()) {
        typed.key = {machine::Key::Kind::character, static_cast<std::uint8_t>(line.text[index]), false};
        ++character_;
    }
    if (pacedBy_ != nullptr) {
        // The characters run up to the line's Enter at the time it was typed; a long pause of the
        // players is cut to a minute.
        const auto keysAfter = static_cast<long long>(line.text.size() - index);
        // For "45" entered at 1500, the 4 is due at 1500 - 2 * 60 = 1380, the 5 at 1440 and Enter
        // at 1500. A key already overdue waits 0.
        const long long due = line.milliseconds - keysAfter * kReplayKeyMilliseconds;
        const auto now = static_cast<long long>(pacedBy_->playMilliseconds() - start_);
        typed.millisecondsBefore = static_cast<int>(std::clamp(due - now, 0LL, 60'000LL));
    }
    // Uses the index from before the increment, so the last character is not taken for Enter. The
    // reset must stay behind the pacing, because `line` refers into line_.
    if (index >= line.text.size()) {
        typed.key = {machine::Key::Kind::enter, 0, false};
        line_.reset();
    }
    co_return typed;
}

}  // namespace app
