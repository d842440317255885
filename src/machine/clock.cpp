// The time of day, from the local clock or fixed for a reproducible run.
#include "machine/clock.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <utility>

namespace machine {

Clock::Clock(std::optional<std::string> fixedTime) : fixedTime_(std::move(fixedTime)) {}

std::string Clock::timeOfDay() const {
    if (fixedTime_) {
        return *fixedTime_;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, so no static buffer is shared between calls. On
    // failure the text returned still has the HH:MM:SS shape that isTimeOfDay accepts.
    if (localtime_r(&now, &local) == nullptr) {
        return "00:00:00";
    }
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text.data();
}

bool isTimeOfDay(std::string_view text) {
    // The length is tested first, so the reads here and in field, up to index 7, stay inside the
    // text.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') {
        return false;
    }
    const auto field = [&text](std::size_t at, int limit) {
        const char high = text[at];
        const char low = text[at + 1];
        if (high < '0' || high > '9' || low < '0' || low > '9') {
            return false;
        }
        // Both characters are digits by now: '2' and '4' give 24, above the limit of 23, so
        // 24:00:00 is refused.
        return (high - '0') * 10 + (low - '0') <= limit;
    };
    return field(0, 23) && field(3, 59) && field(6, 59);
}

}  // namespace machine
