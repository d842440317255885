// Build-time converter: the 8×8 glyphs of the PC character set, taken from a PSF1 console font.
//
// Usage: shellduel_fontgen <font.psf.gz> <out.cpp>
// The font's Unicode table says which glyph shows which character; each code of the PC character
// set is mapped to its Unicode character and that glyph is written out. Characters the font lacks
// take a near glyph, or stay blank, and are listed on standard output.
#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/codepage437.h"

namespace {

constexpr std::size_t kGlyphRows = 8;
using Glyph = std::array<std::uint8_t, kGlyphRows>;

std::optional<std::vector<std::uint8_t>> readGzip(const char* path) {
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 4096> chunk{};
    for (;;) {
        const int count = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (count < 0) {
            gzclose(file);
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    }
    gzclose(file);
    return bytes;
}

struct Font {
    std::vector<Glyph> glyphs;
    std::map<char32_t, std::size_t> glyphOfCharacter;
};

// PSF1: magic 36 04, a mode byte (1: 512 glyphs, 2: a Unicode table follows), the glyph height,
// the glyphs, then per glyph its 16-bit characters up to FFFF, with FFFE opening sequences.
std::optional<Font> parsePsf1(const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04) {
        error = "not a PSF1 font";
        return std::nullopt;
    }
    const std::uint8_t mode = bytes[2];
    const std::size_t height = bytes[3];
    if (height != kGlyphRows) {
        error = "glyphs are " + std::to_string(height) + " rows high, not 8";
        return std::nullopt;
    }
    if ((mode & 0x02U) == 0) {
        error = "the font has no Unicode table";
        return std::nullopt;
    }
    const std::size_t count = (mode & 0x01U) != 0 ? 512 : 256;
    std::size_t at = 4;
    if (bytes.size() < at + count * height) {
        error = "the font is cut short";
        return std::nullopt;
    }
    Font font;
    for (std::size_t index = 0; index < count; ++index) {
        Glyph glyph{};
        for (std::size_t row = 0; row < kGlyphRows; ++row) {
            glyph[row] = bytes[at++];
        }
        font.glyphs.push_back(glyph);
    }
    for (std::size_t index = 0; index < count; ++index) {
        bool inSequence = false;
        for (;;) {
            if (at + 2 > bytes.size()) {
                error = "the Unicode table is cut short";
                return std::nullopt;
            }
            const auto value = static_cast<char32_t>(bytes[at] | (bytes[at + 1] << 8U));
            at += 2;
            if (value == 0xFFFF) {
                break;
            }
            if (value == 0xFFFE) {
                inSequence = true;
                continue;
            }
            if (!inSequence) {
                font.glyphOfCharacter.emplace(value, index);
            }
        }
    }
    return font;
}

// Near stand-ins for symbols a console font may lack, best first.
const std::map<char32_t, std::vector<char32_t>>& standIns() {
    static const std::map<char32_t, std::vector<char32_t>> table = {
        {U'\u263A', {U'\u263B'}},
        {U'\u263B', {U'\u263A'}},
        {U'\u2022', {U'\u2219', U'\u00B7'}},
        {U'\u25D8', {U'\u2588'}},
        {U'\u25D9', {U'\u25CB', U'o'}},
        {U'\u2642', {U'\u2640'}},
        {U'\u2640', {U'\u2642'}},
        {U'\u266A', {U'\u266B'}},
        {U'\u266B', {U'\u266A'}},
        {U'\u263C', {U'\u00A4', U'*'}},
        {U'\u25BA', {U'\u25B6', U'>'}},
        {U'\u25C4', {U'\u25C0', U'<'}},
        {U'\u2195', {U'\u2194', U'|'}},
        {U'\u203C', {U'!'}},
        {U'\u25AC', {U'\u2584', U'_'}},
        {U'\u21A8', {U'\u2195'}},
        {U'\u221F', {U'\u2514', U'L'}},
        {U'\u2194', {U'-'}},
        {U'\u25B2', {U'^'}},
        {U'\u25BC', {U'v'}},
        {U'\u2302', {U'^'}},
        {U'\u20A7', {U'P'}},
        {U'\u2310', {U'\u00AC'}},
        {U'\u2320', {U'\u222B'}},
        {U'\u2321', {U'\u222B'}},
        {U'\u2219', {U'\u00B7'}},
        {U'\u207F', {U'n'}},
        {U'\u2229', {U'n'}},
        {U'\u2261', {U'='}},
        {U'\u00B5', {U'\u03BC'}},
        {U'\u00DF', {U'\u03B2'}},
        {U'\u03A9', {U'\u2126'}},
        {U'\u00A0', {U' '}},
    };
    return table;
}

std::string hexOf(char32_t character) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "U+%04X", static_cast<unsigned>(character));
    return text.data();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: shellduel_fontgen <font.psf.gz> <out.cpp>\n");
        return 2;
    }
    const auto bytes = readGzip(argv[1]);
    if (!bytes) {
        std::fprintf(stderr, "shellduel_fontgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string error;
    const auto font = parsePsf1(*bytes, error);
    if (!font) {
        std::fprintf(stderr, "shellduel_fontgen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }

    std::array<Glyph, 256> glyphs{};
    for (std::size_t code = 0; code < glyphs.size(); ++code) {
        const char32_t wanted = machine::unicodeOf(static_cast<std::uint8_t>(code));
        std::vector<char32_t> candidates{wanted};
        if (const auto standIn = standIns().find(wanted); standIn != standIns().end()) {
            candidates.insert(candidates.end(), standIn->second.begin(), standIn->second.end());
        }
        bool found = false;
        for (const char32_t candidate : candidates) {
            if (const auto glyph = font->glyphOfCharacter.find(candidate);
                glyph != font->glyphOfCharacter.end()) {
                glyphs[code] = font->glyphs[glyph->second];
                if (candidate != wanted) {
                    std::printf("shellduel_fontgen: code %zu (%s) shown as %s\n", code, hexOf(wanted).c_str(),
                                hexOf(candidate).c_str());
                }
                found = true;
                break;
            }
        }
        if (!found) {
            std::printf("shellduel_fontgen: code %zu (%s) left blank\n", code, hexOf(wanted).c_str());
        }
    }

    std::ofstream out(argv[2], std::ios::trunc);
    out << "// Generated by shellduel_fontgen from " << argv[1] << "; do not edit.\n"
        << "#include <array>\n\n#include \"machine/font.h\"\n\nnamespace {\n\n"
        << "constexpr std::array<machine::Glyph, 256> kGlyphs = {{\n";
    for (std::size_t code = 0; code < glyphs.size(); ++code) {
        out << "    {{";
        for (std::size_t row = 0; row < kGlyphRows; ++row) {
            std::array<char, 8> number{};
            std::snprintf(number.data(), number.size(), "0x%02X", glyphs[code][row]);
            out << number.data() << (row + 1 < kGlyphRows ? ", " : "");
        }
        out << "}},  // " << code << "\n";
    }
    out << "}};\n\n}  // namespace\n\n"
        << "const machine::Glyph& machine::glyphOf(std::uint8_t code) { return kGlyphs[code]; }\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "shellduel_fontgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
