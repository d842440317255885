// Reading decimal numbers out of typed text, in single precision.
#include "machine/number_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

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
    long leadingPower = 0;     // power of ten of the first non-zero digit, exponent aside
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
    long integerDigits = 0;    // digits before the point, from the first non-zero one
    long zerosAfterPoint = 0;  // zeros after the point before the first non-zero digit
    while (at < text.size() && isDigit(text[at])) {
        anyDigit = true;
        if (text[at] != '0' || !span.allZero) {
            span.allZero = false;
            ++integerDigits;
        }
        ++at;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) {
            anyDigit = true;
            if (span.allZero && text[at] == '0') {
                ++zerosAfterPoint;
            } else {
                span.allZero = false;
            }
            ++at;
        }
    }
    if (!anyDigit) {
        return span;
    }
    span.leadingPower = integerDigits > 0 ? integerDigits - 1 : -(zerosAfterPoint + 1);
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
    // The unsigned number, with a D exponent written as E for the standard reader.
    std::string digits(text.substr(span.mantissa, span.end - span.mantissa));
    const std::size_t letter = span.exponent - span.mantissa;
    if (letter < digits.size()) {
        digits[letter] = 'e';
        if (letter + 1 == digits.size() ||
            (letter + 2 == digits.size() && (digits[letter + 1] == '+' || digits[letter + 1] == '-'))) {
            digits.resize(letter);  // an exponent letter with no digits
        }
    }
    float value = 0.0F;
#if defined(__EMSCRIPTEN__)
    // The browser's C++ library reads no float with from_chars; until the game has a reader of
    // its own, the C library's strtof stands in, which reads correctly rounded as well.
    errno = 0;
    value = std::strtof(digits.c_str(), nullptr);
    const std::errc error = errno == ERANGE && (value == 0.0F || std::isinf(value))
                                ? std::errc::result_out_of_range
                                : std::errc{};
#else
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    static_cast<void>(end);
#endif
    if (error == std::errc::result_out_of_range) {
        const long power = span.leadingPower + exponentValue(text, span);
        value = power >= 0 ? std::numeric_limits<float>::infinity() : 0.0F;
    } else if (error != std::errc{}) {
        value = 0.0F;
    }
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
