// Checks that the screen shows the ground of a height profile: sky above, ground colour below.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "machine/rounding.h"
#include "machine/screen.h"
#include "state/battle_state.h"

namespace battlefield_test {

// The surface row of a screen column; column 0 shows the level of the left plateau.
inline int surfaceRow(const state::BattleState& state, int column) {
    const int entry = std::max(column, 1);
    return machine::nearest(200.0F - state.heights[static_cast<std::size_t>(entry)]);
}

// In every column from first to last: every row above the surface rows of the column and its
// neighbours is sky (colour 0), and every row from the column's own surface row down to the bottom
// edge is ground (colour 1). Rows in between belong to the outline's steps and may be either.
inline void expectGroundShown(const machine::Screen& screen, const state::BattleState& state, int first,
                              int last) {
    for (int c = first; c <= last; ++c) {
        const int own = surfaceRow(state, c);
        int top = own;
        if (c > 0) {
            top = std::min(top, surfaceRow(state, c - 1));
        }
        if (c < machine::kGraphicsWidth - 1) {
            top = std::min(top, surfaceRow(state, c + 1));
        }
        for (int y = 0; y < top; ++y) {
            if (screen.pixel(c, y) != 0) {
                ADD_FAILURE() << "ground colour " << screen.pixel(c, y) << " in the sky at column " << c
                              << ", row " << y << " (surface row " << own << ")";
                return;
            }
        }
        for (int y = std::max(own, 0); y < machine::kScreenHeight; ++y) {
            if (screen.pixel(c, y) != 1) {
                ADD_FAILURE() << "colour " << screen.pixel(c, y) << " in the ground at column " << c
                              << ", row " << y << " (surface row " << own << ")";
                return;
            }
        }
    }
}

}  // namespace battlefield_test
