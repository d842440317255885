// Turns typed text into key presses of the emulated keyboard, alike for every backend.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "machine/keyboard.h"

namespace machine {

// Each character of the UTF-8 text in order: a letter a–z or A–Z becomes a letter key (its
// lower-case code, with `shift` as given, so the emulated Caps Lock decides the case whatever
// case was typed); another character of the PC character set becomes that character.
// Control characters, characters the PC character set lacks and malformed bytes type nothing.
std::vector<Key> keysOfText(std::string_view utf8, bool shift);
// The same keys added to the end of `keys`, so that a caller can keep one buffer for all its text.
void appendKeysOfText(std::string_view utf8, bool shift, std::vector<Key>& keys);

// One character by the same rule; none for a character that types nothing.
std::optional<Key> keyOfCharacter(char32_t character, bool shift);

}  // namespace machine
