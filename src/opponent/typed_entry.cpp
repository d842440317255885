// The computer's typed entry: its text, and the launch values the panel reads from that text.
#include "opponent/typed_entry.h"

#include <charconv>

#include "gunnery/fire_control.h"
#include "machine/number_text.h"

namespace opponent {

namespace {

// Writes tenths as "47", "47.5" or "-0.5" at `out`; returns the end.
char* writeTenths(char* out, char* end, int tenths) {
    if (tenths < 0) {
        *out++ = '-';
    }
    const int size = tenths < 0 ? -tenths : tenths;
    out = std::to_chars(out, end, size / 10).ptr;
    if (size % 10 != 0 && out + 2 <= end) {
        *out++ = '.';
        *out++ = static_cast<char>('0' + size % 10);
    }
    return out;
}

std::string_view wholeField(std::string_view line, bool first) {
    const std::size_t comma = line.find(',');
    return first ? line.substr(0, comma) : line.substr(comma + 1);
}

}  // namespace

EntryText entryText(const Entry& entry) {
    EntryText text;
    char* const begin = text.chars.data();
    char* const end = begin + text.chars.size();
    char* out = writeTenths(begin, end, entry.angleTenths);
    *out++ = ',';
    out = writeTenths(out, end, entry.speedTenths);
    text.length = static_cast<std::size_t>(out - begin);
    return text;
}

Launch launchOf(const Entry& entry, state::SideId side) {
    const EntryText text = entryText(entry);
    return gunnery::launchOf(machine::leadingNumber(wholeField(text.view(), true)),
                             machine::leadingNumber(wholeField(text.view(), false)), side);
}

}  // namespace opponent
