// Drawing the ground once per battle and the two guns at every turn.
#include "battlefield/battlefield_drawing.h"

#include <cstddef>

#include "battlefield/ground.h"
#include "machine/rounding.h"

namespace battlefield {

void drawBattlefield(machine::Screen& screen, const state::BattleState& state, int leftPlateauEnd,
                     int rightPlateauStart) {
    screen.clearScreen();

    // Each plateau is level, so a single line covers it; the column-by-column loop below ends on
    // this line's first point.
    screen.movePen(rightPlateauStart, surfaceRow(state, rightPlateauStart));
    screen.lineTo(machine::kGraphicsWidth - 1, surfaceRow(state, rightPlateauStart), kGroundColour);

    // Heights start at column 1, so screen column 0 borrows that row to carry the outline to the
    // left edge.
    screen.movePen(0, surfaceRow(state, 1));
    screen.lineTo(leftPlateauEnd, surfaceRow(state, leftPlateauEnd), kGroundColour);
    for (int x = leftPlateauEnd; x <= rightPlateauStart; ++x) {
        screen.lineTo(x, surfaceRow(state, x), kGroundColour);
    }

    // The fill stops at ground-coloured pixels, so the outline must already run unbroken from edge
    // to edge, or it would spill into the sky.
    screen.paint(100, machine::kScreenHeight - 1, kGroundColour, kGroundColour);
}

void drawGuns(machine::Screen& screen, const state::BattleState& state) {
    for (const state::Side& company : state.sides) {
        const float x = company.gunX;
        const float y = state::screenY(state.heights[static_cast<std::size_t>(machine::nearest(x))]);
        // Halves round away from zero at both corners, so the box keeps five rows: y = 150.5 gives
        // 149 to 153.
        screen.movePen(machine::nearest(x - 2.0F), machine::nearest(y - 2.0F));
        screen.filledBoxTo(machine::nearest(x + 2.0F), machine::nearest(y + 2.0F));
    }
}

}  // namespace battlefield
