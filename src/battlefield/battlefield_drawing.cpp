// Drawing the ground once per battle and the two guns at every turn.
#include "battlefield/battlefield_drawing.h"

#include <cstddef>

#include "platform/rounding.h"

namespace battlefield {

namespace {

constexpr int kGroundColour = 1;

// The screen row of the surface at a column.
int surfaceRow(const game::BattleState& state, int column) {
    return platform::nearest(game::screenY(state.heights[static_cast<std::size_t>(column)]));
}

}  // namespace

void drawBattlefield(platform::Screen& screen, const game::BattleState& state, int leftPlateauEnd,
                     int rightPlateauStart) {
    screen.clearScreen();

    screen.movePen(rightPlateauStart, surfaceRow(state, rightPlateauStart));
    screen.lineTo(platform::kGraphicsWidth - 1, surfaceRow(state, rightPlateauStart), kGroundColour);

    screen.movePen(0, surfaceRow(state, 1));
    screen.lineTo(leftPlateauEnd, surfaceRow(state, leftPlateauEnd), kGroundColour);
    for (int x = leftPlateauEnd; x <= rightPlateauStart; ++x) {
        screen.lineTo(x, surfaceRow(state, x), kGroundColour);
    }

    screen.paint(100, platform::kScreenHeight - 1, kGroundColour, kGroundColour);
}

void drawGuns(platform::Screen& screen, const game::BattleState& state) {
    for (int number = 1; number <= 2; ++number) {
        const float x = game::side(state, number).gunX;
        const float y = game::screenY(state.heights[static_cast<std::size_t>(platform::nearest(x))]);
        screen.movePen(platform::nearest(x - 2.0F), platform::nearest(y - 2.0F));
        screen.filledBoxTo(platform::nearest(x + 2.0F), platform::nearest(y + 2.0F));
    }
}

}  // namespace battlefield
