// The PC character set (code page 437) and its mapping to Unicode.
#pragma once

#include <cstdint>
#include <optional>

namespace machine {

// The Unicode character shown for a code of the PC character set (26 is →, 27 is ←).
char32_t unicodeOf(std::uint8_t code);

// The code of the PC character set that shows a Unicode character, if there is one.
std::optional<std::uint8_t> codeOf(char32_t character);

}  // namespace machine
