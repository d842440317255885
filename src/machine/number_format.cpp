// The plain number format and "#" fields of printed numbers.
#include "machine/number_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace machine {

namespace {

constexpr int kSignificantDigits = 7;

// The digits of a non-zero finite magnitude, rounded to seven significant ones with trailing
// zeros dropped, and the power of ten of the first digit.
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits significantDigits(float magnitude) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.*e", kSignificantDigits - 1, static_cast<double>(magnitude));
    // text is "d.dddddde±xx"
    Digits result;
    const char* at = text.data();
    for (; *at != 'e'; ++at) {
        if (*at != '.') {
            result.digits.push_back(*at);
        }
    }
    result.exponent = std::atoi(at + 1);
    while (result.digits.size() > 1 && result.digits.back() == '0') {
        result.digits.pop_back();
    }
    return result;
}

// The number without its sign's space and without the trailing space: "100", "-5", ".5", "1E+30".
std::string bareNumber(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0.0F ? "-Inf" : "Inf";
    }
    if (value == 0.0F) {
        return "0";
    }
    std::string text = value < 0.0F ? "-" : "";
    const Digits parts = significantDigits(std::fabs(value));
    const int count = static_cast<int>(parts.digits.size());
    const int e = parts.exponent;
    // Written out in full when that takes no more than seven digit places, as classic BASIC does:
    // 1000000 and .0000001 stay plain, 10000000 and .00000001 get an exponent.
    const int places = e >= 0 ? std::max(e + 1, count) : count - e - 1;
    if (places <= kSignificantDigits) {
        if (e >= 0) {
            for (int index = 0; index <= std::max(e, count - 1); ++index) {
                if (index == e + 1) {
                    text.push_back('.');
                }
                text.push_back(index < count ? parts.digits[static_cast<std::size_t>(index)] : '0');
            }
        } else {
            text.push_back('.');
            text.append(static_cast<std::size_t>(-e - 1), '0');
            text.append(parts.digits);
        }
        return text;
    }
    text.push_back(parts.digits[0]);
    if (count > 1) {
        text.push_back('.');
        text.append(parts.digits, 1);
    }
    std::array<char, 16> power{};
    std::snprintf(power.data(), power.size(), "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    text.append(power.data());
    return text;
}

}  // namespace

std::string plainNumber(float value) {
    std::string text = bareNumber(value);
    if (text.front() != '-') {
        text.insert(text.begin(), ' ');
    }
    text.push_back(' ');
    return text;
}

std::string usingField(std::string_view format, float value) {
    const std::size_t start = format.find('#');
    if (start == std::string_view::npos) {
        return std::string(format);
    }
    std::size_t end = start;
    while (end < format.size() && format[end] == '#') {
        ++end;
    }
    const std::size_t fieldWidth = end - start;
    std::string number;
    if (std::isfinite(value) && std::fabs(value) < 1.0e15F) {
        // Halves go away from zero, as everywhere a number becomes a whole one.
        number = std::to_string(static_cast<long long>(std::round(value)));
    } else {
        number = bareNumber(value);
    }
    std::string field;
    // A number that is no whole number at all (an infinity, not a number) never fits a field.
    if (std::isfinite(value) && number.size() <= fieldWidth) {
        field.assign(fieldWidth - number.size(), ' ');
        field.append(number);
    } else {
        field = "%" + number;
    }
    return std::string(format.substr(0, start)) + field + std::string(format.substr(end));
}

}  // namespace machine
