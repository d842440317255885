// Game records: writing one line by line as a run goes, and reading one back whole and checked.
#include "app/game_record.h"

#include <algorithm>
#include <charconv>

#include "machine/clock.h"
#include "machine/line_input.h"

namespace app {

namespace {

constexpr std::string_view kTimePrefix = "time ";
constexpr long long kLongestRun = 1'000'000'000'000LL;  // milliseconds, some thirty years
constexpr int kReplayKeyMilliseconds = 60;              // pace of the characters of a replayed line
// Longer than any line a record holds (the milliseconds, a space, every character as \xHH), so
// that a file of one endless line is refused without being held.
constexpr std::size_t kLongestRecordLine = 4096;

// The next line without its line end; false at the end of the input, or for a line too long,
// which is then cut at the limit and `tooLong` set.
bool nextLine(std::istream& in, std::string& text, bool& tooLong) {
    text.clear();
    tooLong = false;
    std::streambuf& buffer = *in.rdbuf();
    for (;;) {
        const std::streambuf::int_type c = buffer.sbumpc();
        if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
            in.setstate(std::ios::eofbit);
            return !text.empty();
        }
        if (c == '\n') {
            return true;
        }
        if (text.size() == kLongestRecordLine) {
            tooLong = true;
            return true;
        }
        text += std::streambuf::traits_type::to_char_type(c);
    }
}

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
        if (i + 3 < text.size() && text[i + 1] == 'x' && hexDigit(text[i + 2]) >= 0 &&
            hexDigit(text[i + 3]) >= 0) {
            codes += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
            i += 3;
            continue;
        }
        reason = "a backslash that is neither \\\\ nor \\xHH";
        return false;
    }
    if (codes.size() > machine::kMaxLineLength) {
        reason = "a line longer than " + std::to_string(machine::kMaxLineLength) + " characters";
        return false;
    }
    return true;
}

// "<milliseconds> <text>": the time since the start, a space, the escaped line.
bool parseLine(std::string_view text, long long earliest, RecordedLine& line, std::string& reason) {
    const std::size_t digits = std::min(text.find(' '), text.size());
    if (digits == 0 || !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(digits),
                                    [](char c) { return c >= '0' && c <= '9'; })) {
        reason = "expected the milliseconds since the start, a space and the typed line";
        return false;
    }
    const auto [end, fault] = std::from_chars(text.data(), text.data() + digits, line.milliseconds);
    if (fault != std::errc() || line.milliseconds > kLongestRun) {
        reason = "the milliseconds are out of range";
        return false;
    }
    if (line.milliseconds < earliest) {
        reason = "the time goes back before the line above";
        return false;
    }
    const std::string_view typed = digits < text.size() ? text.substr(digits + 1) : std::string_view{};
    return unescaped(typed, line.text, reason);
}

}  // namespace

bool readGameRecord(std::istream& in, GameRecord& record, std::string& error) {
    record = GameRecord{};
    std::string text;
    int number = 0;
    const auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return false;
    };
    bool tooLong = false;
    while (nextLine(in, text, tooLong)) {
        ++number;
        if (tooLong) {
            return fail("longer than any line of a game record");
        }
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        if (number == 1) {
            if (text != kRecordHeader) {
                return fail("not a game record of this version; expected \"" + std::string(kRecordHeader) +
                            "\"");
            }
        } else if (number == 2) {
            const std::string_view line(text);
            if (!line.starts_with(kTimePrefix) ||
                !machine::isTimeOfDay(std::string(line.substr(kTimePrefix.size())))) {
                return fail("expected the time of day as \"time HH:MM:SS\"");
            }
            record.timeOfDay = text.substr(kTimePrefix.size());
        } else {
            RecordedLine line;
            std::string reason;
            const long long earliest = record.lines.empty() ? 0 : record.lines.back().milliseconds;
            if (!parseLine(text, earliest, line, reason)) {
                return fail(reason);
            }
            record.lines.push_back(std::move(line));
        }
    }
    if (in.bad()) {
        error = "cannot be read";
        return false;
    }
    if (number < 2) {
        ++number;
        return fail(number == 1 ? "the record is empty" : "the time of day is missing");
    }
    return true;
}

std::string escapedLine(std::string_view codes) {
    std::string text;
    constexpr std::string_view kHex = "0123456789ABCDEF";
    for (const char c : codes) {
        if (c == '\\') {
            text += "\\\\";
        } else if (c >= ' ' && c <= '~') {
            text += c;
        } else {
            const auto code = static_cast<unsigned char>(c);
            text += "\\x";
            text += kHex[code / 16];
            text += kHex[code % 16];
        }
    }
    return text;
}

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
    std::fflush(file_);
}

RecordedKeys::RecordedKeys(const GameRecord& record, const machine::Machine* pacedBy)
    : record_(record), pacedBy_(pacedBy), start_(pacedBy != nullptr ? pacedBy->playMilliseconds() : 0.0) {}

machine::Task<std::optional<machine::TypedKey>> RecordedKeys::nextKey() {
    if (line_ >= record_.lines.size()) {
        co_return std::nullopt;
    }
    const RecordedLine& line = record_.lines[line_];
    const std::size_t index = character_;
    machine::TypedKey typed;
    if (index < line.text.size()) {
        typed.key = {machine::Key::Kind::character, static_cast<std::uint8_t>(line.text[index]), false};
        ++character_;
    } else {
        typed.key = {machine::Key::Kind::enter, 0, false};
        ++line_;
        character_ = 0;
    }
    if (pacedBy_ != nullptr) {
        // The characters run up to the line's Enter at the time it was typed; a long pause of the
        // players is cut to a minute.
        const auto keysAfter = static_cast<long long>(line.text.size() - index);
        const long long due = line.milliseconds - keysAfter * kReplayKeyMilliseconds;
        const auto now = static_cast<long long>(pacedBy_->playMilliseconds() - start_);
        typed.millisecondsBefore = static_cast<int>(std::clamp(due - now, 0LL, 60'000LL));
    }
    co_return typed;
}

}  // namespace app
