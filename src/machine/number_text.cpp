// Reading decimal numbers out of typed text, in single precision.
#include "machine/number_text.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "machine/decimal_value.h"

namespace machine {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where a number lies in a text, as the number reader of a classic BASIC sees it.
struct NumberSpan {
    std::size_t begin = 0;  // first character of the number, its sign included
    std::size_t end = 0;    // one past its last character; begin == end: no number
    bool negative = false;
    std::size_t mantissa = 0;  // first digit or point after the sign
    std::size_t exponent = 0;  // the E or D, or end when there is none
    bool allZero = true;
};

// Blanks, sign, digits, point and fraction, then E or D with an optional sign and digits. At
// least one digit must come before the exponent. An exponent letter with no digits after it
// counts as exponent 0, as the classic reader has it.
NumberSpan scanNumber(std::string_view text) {
    NumberSpan span;
    std::size_t at = 0;
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    span.begin = at;
    span.end = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        span.negative = text[at] == '-';
        ++at;
    }
    span.mantissa = at;
    bool anyDigit = false;
    while (at < text.size() && isDigit(text[at])) {
        anyDigit = true;
        if (text[at] != '0') {
            span.allZero = false;
        }
        ++at;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) {
            anyDigit = true;
            if (text[at] != '0') {
                span.allZero = false;
            }
            ++at;
        }
    }
    if (!anyDigit) {
        return span;
    }
    span.exponent = at;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        while (at < text.size() && isDigit(text[at])) {
            ++at;
        }
    }
    span.end = at;
    return span;
}

// The exponent's value, saturated far beyond any float so that it cannot overflow.
long exponentValue(std::string_view text, const NumberSpan& span) {
    std::size_t at = span.exponent + 1;
    if (at > span.end) {
        return 0;
    }
    bool negative = false;
    if (at < span.end && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    long value = 0;
    for (; at < span.end; ++at) {
        value = std::min(value * 10 + (text[at] - '0'), 100000L);
    }
    return negative ? -value : value;
}

float valueOf(std::string_view text, const NumberSpan& span) {
    if (span.begin == span.end || span.allZero) {
        // Deliberate: "-0" reads as plain 0, as the classic reader has no negative zero.
        return 0.0F;
    }
    // The digits of the mantissa without its point, and the power of ten of the last one.
    std::string digits;
    long fractionDigits = 0;
    bool afterPoint = false;
    for (std::size_t at = span.mantissa; at < span.exponent; ++at) {
        if (text[at] == '.') {
            afterPoint = true;
            continue;
        }
        digits.push_back(text[at]);
        fractionDigits += afterPoint ? 1 : 0;
    }
    const float value = nearestFloat(digits, exponentValue(text, span) - fractionDigits);
    return span.negative ? -value : value;
}

}  // namespace

float leadingNumber(std::string_view text) {
    return valueOf(text, scanNumber(text));
}

bool wholeNumber(std::string_view text, float& value) {
    std::size_t last = text.size();
    while (last > 0 && isBlank(text[last - 1])) {
        --last;
    }
    const std::string_view trimmed = text.substr(0, last);
    const NumberSpan span = scanNumber(trimmed);
    if (span.begin == trimmed.size()) {
        value = 0.0F;  // nothing but blanks
        return true;
    }
    if (span.begin == span.end || span.end != trimmed.size()) {
        return false;
    }
    value = valueOf(trimmed, span);
    return true;
}

}  // namespace machine
