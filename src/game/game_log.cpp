// The game log: one JSON object per line for every battle, turn and battle end.
#include "game/game_log.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/codepage437.h"

namespace game {

namespace {

// Writes the pieces of one line; nothing is allocated.
class LineWriter {
public:
    // The file is borrowed and must not be null; the GameLog methods test that before they make a
    // writer.
    explicit LineWriter(std::FILE* file) : file_(file) {}

    // Writes by length, so the view needs no terminator and a percent sign in it has no special
    // meaning.
    void raw(std::string_view text) const { std::fwrite(text.data(), 1, text.size(), file_); }

    void number(float value) const {
        // JSON has no notation for NaN or infinity.
        if (!std::isfinite(value)) {
            raw("null");
            return;
        }
        // Nine significant digits are enough to bring back any single-precision value: 0.1F is
        // written as 0.100000001.
        std::fprintf(file_, "%.9g", static_cast<double>(value));
    }

    void number(int value) const { std::fprintf(file_, "%d", value); }

    void numbers(std::span<const float> values) const {
        raw("[");
        // The comma goes before each value but the first, so an empty span gives a valid [].
        bool first = true;
        for (const float value : values) {
            if (!first) {
                raw(",");
            }
            first = false;
            number(value);
        }
        raw("]");
    }

    void text(std::string_view typed) const {
        raw("\"");
        for (const char character : typed) {
            // A plain char may be signed, which would make codes from 0x80 up negative and break
            // the range tests and the lookup.
            const auto code = static_cast<std::uint8_t>(character);
            if (code == '"' || code == '\\') {
                const char escaped[2] = {'\\', character};
                raw({escaped, 2});
            } else if (code >= 0x20 && code < 0x7F) {
                std::fputc(code, file_);
            } else {
                escape(machine::unicodeOf(code));
            }
        }
        raw("\"");
    }

    // Closes the object whose opening brace the caller wrote in its first piece. The flush hands
    // the line over at once, so an abrupt end of the program does not lose it.
    void end() const {
        raw("}\n");
        std::fflush(file_);
    }

private:
    void escape(char32_t character) const {
        if (character > 0xFFFF) {
            // JSON escapes hold 16 bits, so a larger character becomes a surrogate pair: U+1F600
            // leaves the offset 0xF600 and gives d83d and de00.
            const char32_t offset = character - 0x10000;
            escapeUnit(static_cast<unsigned>(0xD800 + (offset >> 10)));
            escapeUnit(static_cast<unsigned>(0xDC00 + (offset & 0x3FF)));
            return;
        }
        escapeUnit(static_cast<unsigned>(character));
    }

    void escapeUnit(unsigned unit) const { std::fprintf(file_, "\\u%04x", unit); }

    std::FILE* file_;
};

}  // namespace

void GameLog::battle(const state::BattleState& state, const battlefield::Terrain& terrain) const {
    if (file_ == nullptr) {
        return;
    }
    const LineWriter out(file_);
    out.raw("{\"event\":\"battle\",\"draws\":");
    out.numbers(terrain.draws);
    out.raw(",\"leftPlateauEnd\":");
    out.number(terrain.leftPlateauEnd);
    out.raw(",\"rightPlateauStart\":");
    out.number(terrain.rightPlateauStart);
    // The positions sit in separate side records, while numbers() needs them next to each other.
    const std::array<float, 2> gunX = {state.sides[0].gunX, state.sides[1].gunX};
    out.raw(",\"gunX\":");
    out.numbers(gunX);
    out.raw(",\"heights\":");
    // Element 0 is left out, so the first number logged is heights[1].
    out.numbers(std::span(state.heights).subspan(1));
    out.raw(",\"baseWind\":");
    out.number(state.baseWind);
    out.end();
}

void GameLog::turn(const state::BattleState& state, const state::FiredShot& fired,
                   const gunnery::ShotEntry& entry, gunnery::ShotOutcome outcome) const {
    if (file_ == nullptr) {
        return;
    }
    const LineWriter out(file_);
    out.raw("{\"event\":\"turn\",\"shooter\":");
    // Shooter, men and wind come from the record taken at the entry; the shell's last position and
    // the ground come from the state as it is now.
    out.number(state::sideNumber(fired.shooter));
    out.raw(",\"men\":");
    out.numbers(fired.men);
    out.raw(",\"wind\":");
    out.number(fired.wind);
    out.raw(",\"angle\":");
    // The typed fields are logged beside the converted values: left typing 70 and 100 gives
    // launchAngle 20 and launchSpeed 10.
    out.text(entry.typedAngle.view());
    out.raw(",\"speed\":");
    out.text(entry.typedSpeed.view());
    out.raw(",\"launchAngle\":");
    out.number(entry.launchAngle);
    out.raw(",\"launchSpeed\":");
    out.number(entry.launchSpeed);
    out.raw(",\"outcome\":\"");
    out.raw(gunnery::outcomeName(outcome));
    out.raw("\",\"t\":");
    out.number(state.shot.t);
    out.raw(",\"shellX\":");
    out.number(state.shot.shellX);
    out.raw(",\"shellY\":");
    out.number(state.shot.shellY);
    out.raw(",\"heights\":");
    out.numbers(std::span(state.heights).subspan(1));
    out.end();
}

void GameLog::end(const state::BattleState& state) const {
    if (file_ == nullptr) {
        return;
    }
    const LineWriter out(file_);
    const std::array<float, 2> casualties = {state.sides[0].casualties, state.sides[1].casualties};
    out.raw("{\"event\":\"end\",\"casualties\":");
    out.numbers(casualties);
    out.raw(",\"shooter\":");
    // This is the shooter as endBattle left it, which need not be the side that fired last.
    out.number(state::sideNumber(state.shooter));
    out.end();
}

}  // namespace game
