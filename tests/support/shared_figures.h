// Figures that tests of several folders rely on, kept in one place.
#pragma once

#include <cstdint>
#include <string_view>

namespace test_support {

// The start-up answers: background 1, the pause, steady wind.
inline constexpr std::string_view kSteadyStart = "1\n\nN\n";

// The keyboard's shift-state byte: Caps Lock and Num Lock on, as start-up leaves it; Num Lock alone.
inline constexpr std::uint8_t kCapsAndNumLock = 0x60;
inline constexpr std::uint8_t kNumLockOnly = 0x20;

// The three opening tunes last 2959/280 of a whole note at tempo 230, where a whole note lasts
// 240/230 s: about 11.027 s.
inline constexpr double kOpeningTunesSeconds = 2959.0 / 280.0 * 240.0 / 230.0;

}  // namespace test_support
