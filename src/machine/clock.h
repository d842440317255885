// The time of day, from the local clock or fixed for a reproducible run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace machine {

// The longest a run can go on, in milliseconds since its start: some thirty years. A time beyond
// it, in a game record or from the opponent, is no run's.
inline constexpr long long kLongestRun = 1'000'000'000'000LL;

class Clock {
public:
    // A fixed time "HH:MM:SS", or none for the local clock.
    explicit Clock(std::optional<std::string> fixedTime = std::nullopt);

    // Hours, minutes, seconds, two digits each, joined by colons.
    std::string timeOfDay() const;

private:
    std::optional<std::string> fixedTime_;
};

// True for a valid "HH:MM:SS" (00..23, 00..59, 00..59).
bool isTimeOfDay(std::string_view text);

}  // namespace machine
