// Turns typed text into key presses of the emulated keyboard, alike for every backend.
#include "machine/typed_text.h"

#include <cstddef>
#include <optional>

#include "machine/codepage437.h"

namespace machine {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

// The next character of UTF-8 text starting at `at`, which moves past it; none for a byte that
// does not begin a well-formed sequence (only that byte is passed over).
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Moving on before any check means that even a failed decode uses up one byte, which is what
    // lets the loop in appendKeysOfText end. The caller must pass `at` below the text's size.
    ++at;
    if (lead < 0x80U) {
        return lead;
    }
    int following = 0;
    char32_t value = 0;
    // The lowest code point that needs this length; a smaller result is an overlong form. Bytes C1
    // 81 give 0x41, below 0x80, so they do not type an A.
    char32_t smallest = 0;
    if ((lead & 0xE0U) == 0xC0U) {
        following = 1;
        value = lead & 0x1FU;
        smallest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        following = 2;
        value = lead & 0x0FU;
        smallest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        following = 3;
        value = lead & 0x07U;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    // A separate index, so that a sequence broken off midway leaves `at` just after the lead byte
    // and the bytes behind it are decoded afresh.
    std::size_t end = at;
    for (int i = 0; i < following; ++i, ++end) {
        if (end >= text.size()) {
            return std::nullopt;
        }
        const auto byte = static_cast<unsigned char>(text[end]);
        if ((byte & 0xC0U) != 0x80U) {
            return std::nullopt;
        }
        // Each following byte adds six bits: C3 A9 starts at 3 and becomes 0xC0 | 0x29 = 0xE9.
        value = (value << 6U) | (byte & 0x3FU);
    }
    if (value < smallest || value > kMaxCodePoint || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    at = end;
    return value;
}

}  // namespace

std::optional<Key> keyOfCharacter(char32_t c, bool shift) {
    if (c < U' ' || c == 0x7F) {
        return std::nullopt;
    }
    if (c >= U'a' && c <= U'z') {
        return Key{Key::Kind::letter, static_cast<std::uint8_t>(c), shift};
    }
    if (c >= U'A' && c <= U'Z') {
        return Key{Key::Kind::letter, static_cast<std::uint8_t>(c - U'A' + U'a'), shift};
    }
    if (const std::optional<std::uint8_t> code = codeOf(c)) {
        // Shift is dropped here, since the code already names the exact character.
        return Key{Key::Kind::character, *code, false};
    }
    return std::nullopt;
}

std::vector<Key> keysOfText(std::string_view utf8, bool shift) {
    std::vector<Key> keys;
    appendKeysOfText(utf8, shift, keys);
    return keys;
}

void appendKeysOfText(std::string_view utf8, bool shift, std::vector<Key>& keys) {
    std::size_t at = 0;
    // Malformed bytes and characters without a key are skipped singly, so the text after them
    // still types.
    while (at < utf8.size()) {
        if (const std::optional<char32_t> character = decodeUtf8(utf8, at)) {
            if (const std::optional<Key> key = keyOfCharacter(*character, shift)) {
                keys.push_back(*key);
            }
        }
    }
}

}  // namespace machine
