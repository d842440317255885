// The characters of the text grid as UTF-8, for checking what a run left on the screen.
#include "hosts/files/text_dump.h"

#include "machine/codepage437.h"

namespace hosts::files {

namespace {

// The size of the value picks one to four bytes; the first byte's high bits tell the length and
// each further byte carries six bits behind 10. For example, U+00E9 becomes C3 A9, and U+2588
// becomes E2 96 88.
void appendUtf8(std::string& text, char32_t character) {
    const auto value = static_cast<std::uint32_t>(character);
    // The mask and shift results go through unsigned char so that values above 0x7F keep their
    // bits where char is signed.
    const auto byte = [](std::uint32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
    if (value < 0x80) {
        text.push_back(byte(value));
    } else if (value < 0x800) {
        text.push_back(byte(0xC0U | (value >> 6U)));
        text.push_back(byte(0x80U | (value & 0x3FU)));
    } else if (value < 0x10000) {
        text.push_back(byte(0xE0U | (value >> 12U)));
        text.push_back(byte(0x80U | ((value >> 6U) & 0x3FU)));
        text.push_back(byte(0x80U | (value & 0x3FU)));
    } else {
        text.push_back(byte(0xF0U | (value >> 18U)));
        text.push_back(byte(0x80U | ((value >> 12U) & 0x3FU)));
        text.push_back(byte(0x80U | ((value >> 6U) & 0x3FU)));
        text.push_back(byte(0x80U | (value & 0x3FU)));
    }
}

}  // namespace

std::string textDump(const machine::Screen& screen) {
    std::string text;
    // Rows and columns of the text grid count from 1, so both loops include their upper bound.
    for (int row = 1; row <= machine::kTextRows; ++row) {
        for (int column = 1; column <= screen.textColumns(); ++column) {
            appendUtf8(text, machine::unicodeOf(screen.characterAt(row, column)));
        }
        // The last row gets its line end too.
        text.push_back('\n');
    }
    return text;
}

}  // namespace hosts::files
