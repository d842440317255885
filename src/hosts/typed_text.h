// Turns text typed on the keyboard into key presses of the emulated keyboard.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "machine/keyboard.h"

namespace hosts {

// Each character of the UTF-8 text in order: a letter a–z or A–Z becomes a letter key (its
// lower-case code, with `shift` as given, so the emulated Caps Lock decides the case whatever
// case the desktop typed); another character of the PC character set becomes that character.
// Control characters, characters the PC character set lacks and malformed bytes type nothing.
std::vector<machine::Key> keysOfText(std::string_view utf8, bool shift);

// One character by the same rule; none for a character that types nothing.
std::optional<machine::Key> keyOfCharacter(char32_t character, bool shift);

}  // namespace hosts
