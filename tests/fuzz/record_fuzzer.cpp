// Reads arbitrary bytes as a game record file, and checks that every typed line reads back as
// written.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_record.h"
#include "machine/line_input.h"

namespace {

// A file with the text and no name, read through its path as a replay reads its record.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view text) : descriptor_(::memfd_create("record", MFD_CLOEXEC)) {
        if (descriptor_ < 0 ||
            ::write(descriptor_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            std::abort();
        }
    }
    ~MemoryFile() { ::close(descriptor_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    std::string path() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

private:
    int descriptor_;
};

// Every typed line of the record, after it was checked whole; aborts where the reading disagrees
// with the check.
std::vector<std::string> typedLines(std::string_view text, bool& read) {
    const MemoryFile file(text);
    app::RecordReader reader(file.path());
    read = reader.checkWhole();
    // A record is read, or refused with a reason, never both or neither.
    if (read != reader.error().empty()) {
        std::abort();
    }
    std::vector<std::string> lines;
    app::RecordedLine line;
    while (read && reader.next(line)) {
        lines.push_back(line.text);
    }
    // A record that was checked whole plays to its end without a fault.
    if (read && !reader.error().empty()) {
        std::abort();
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool read = false;
    typedLines(text, read);
    // The input as typed lines: each, written into a record, must read back the same.
    std::string written = std::string(app::kRecordHeader) + "\ntime 12:00:07\n";
    std::size_t count = 0;
    std::string_view rest(text);
    std::vector<std::string> typed;
    while (!rest.empty()) {
        const std::string_view line = rest.substr(0, std::min(rest.size(), machine::kMaxLineLength));
        rest.remove_prefix(line.size());
        typed.emplace_back(line);
        written += std::to_string(count++) + " " + app::escapedLine(line) + "\n";
    }
    if (typedLines(written, read) != typed || !read) {
        std::abort();
    }
    return 0;
}
