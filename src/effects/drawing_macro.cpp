// The drawing macro interpreter: diagonal moves from the graphics pen and the colour command.
#include "effects/drawing_macro.h"

#include <algorithm>
#include <optional>

#include "effects/macro_text.h"

namespace effects {

namespace {

// A move reaches far beyond the screen at this length already; longer ones are cut to it so the
// pen stays well inside the range of an int however long the macro is.
constexpr int kLongestMove = 4096;
constexpr int kPenLimit = 1 << 20;
constexpr int kHighestColour = 3;

struct Direction {
    int dx = 0;
    int dy = 0;
};

// Up is toward the top of the screen, a smaller y.
std::optional<Direction> moveDirection(char command) {
    switch (command) {
        case 'H':
            return Direction{-1, -1};
        case 'E':
            return Direction{1, -1};
        case 'F':
            return Direction{1, 1};
        case 'G':
            return Direction{-1, 1};
        default:
            return std::nullopt;
    }
}

int penStep(int from, int delta) {
    return std::clamp(from + delta, -kPenLimit, kPenLimit);
}

}  // namespace

// Commands are a letter followed directly by a decimal number. A command letter without a number,
// and every other character, is passed over without effect.
void drawMacro(machine::Screen& screen, DrawingState& drawing, std::string_view text) {
    MacroReader reader(text);
    while (!reader.atEnd()) {
        const char command = reader.next();
        if (command == 'C') {
            if (const auto colour = reader.number(0, kHighestColour)) {
                drawing.drawColour = *colour;
            }
        } else if (const auto direction = moveDirection(command)) {
            if (const auto length = reader.number(0, kLongestMove)) {
                // A line of both end points included: n + 1 pixels, one on each row crossed.
                screen.lineTo(penStep(screen.penX(), direction->dx * *length),
                              penStep(screen.penY(), direction->dy * *length), drawing.drawColour);
            }
        }
    }
}

}  // namespace effects
