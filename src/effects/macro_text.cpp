// Reading the text of a music or drawing macro.
#include "effects/macro_text.h"

#include <algorithm>

namespace effects {

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

char MacroReader::next() {
    if (atEnd()) {
        return '\0';
    }
    const char c = text_[position_];
    ++position_;
    return c;
}

char MacroReader::peek() const {
    return atEnd() ? '\0' : text_[position_];
}

std::optional<int> MacroReader::number(int low, int high) {
    if (!isDigit(peek())) {
        return std::nullopt;
    }
    // Once the value is past `high` further digits only make it larger, so it stops growing there.
    long long value = 0;
    while (isDigit(peek())) {
        const int digit = next() - '0';
        if (value <= high) {
            value = value * 10 + digit;
        }
    }
    return static_cast<int>(std::clamp(value, static_cast<long long>(low), static_cast<long long>(high)));
}

}  // namespace effects
