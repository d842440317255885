// The ground and the guns on the screen.
#include "battlefield/battlefield_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "battlefield/terrain.h"
#include "ground_check.h"
#include "support/scripted_random.h"

namespace {

using state::BattleState;

// Checks the pixels that drawBattlefield and drawGuns leave on a machine::Screen. Each test fills
// a BattleState, by scripted terrain generation or by hand, switches the screen to graphics mode,
// draws, and then reads pixels back. Ground and outline are colour 1, guns colour 3 and untouched
// screen 0. A height h stands on row 200 − h, rounded to nearest. The constant here is the largest
// float below 1, the top end of a draw from [0, 1).
const float kLargestDraw = 1.0F - std::ldexp(1.0F, -24);

// One pair of draws and the plateau columns they must lead to. A draw of 0 gives 53 on the left
// and 198 on the right; the largest draw gives 112 and 257.
struct Field {
    const char* name;
    float leftEndDraw;
    float rightStartDraw;
    int leftPlateauEnd;
    int rightPlateauStart;
};

class DrawnField : public testing::TestWithParam<Field> {};

TEST_P(DrawnField, OutlineIsUnbrokenAndTheFillReachesEveryEdge) {
    const Field& field = GetParam();
    // Uneven plateaus and a steep, high hill, so the outline has long vertical steps.
    test_support::ScriptedRandom random{field.leftEndDraw, field.rightStartDraw, 0.5F, 0.5F, 0.1F, 0.6F, 0.3F,
                                        kLargestDraw};
    BattleState state;
    const battlefield::Terrain terrain = battlefield::generateTerrain(state, random);
    // Stops the case before drawing if the script no longer leads to these columns, since the
    // extreme widths would then go untested.
    ASSERT_EQ(terrain.leftPlateauEnd, field.leftPlateauEnd);
    ASSERT_EQ(terrain.rightPlateauStart, field.rightPlateauStart);

    machine::Screen screen;
    screen.setGraphicsMode();
    screen.filledBoxTo(319, 199, 2);  // anything left over from before must go
    battlefield::drawBattlefield(screen, state, terrain.leftPlateauEnd, terrain.rightPlateauStart);

    battlefield_test::expectGroundShown(screen, state, 0, machine::kGraphicsWidth - 1);
    for (int c = 0; c < machine::kGraphicsWidth; ++c) {
        ASSERT_EQ(screen.pixel(c, battlefield_test::surfaceRow(state, c)), 1) << "outline at column " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Plateaus, DrawnField,
                         testing::Values(Field{"narrowest", 0.0F, kLargestDraw, 53, 257},
                                         Field{"widest", kLargestDraw, 0.0F, 112, 198}),
                         [](const testing::TestParamInfo<Field>& caseInfo) { return caseInfo.param.name; });

TEST(DrawBattlefield, FractionalPlateauLiesOnOneRow) {
    BattleState state;
    state.heights.fill(47.3F);
    // Column 0 is still expected on row 153 below, so the outline's left end must not follow this
    // zero height.
    state.heights[0] = 0.0F;
    machine::Screen screen;
    screen.setGraphicsMode();
    battlefield::drawBattlefield(screen, state, 53, 257);
    for (int c = 0; c < machine::kGraphicsWidth; ++c) {
        // 200 − 47.3 = 152.7 rounds to row 153, so row 152 stays empty right across.
        ASSERT_EQ(screen.pixel(c, 152), 0) << c;
        ASSERT_EQ(screen.pixel(c, 153), 1) << c;
    }
    battlefield_test::expectGroundShown(screen, state, 0, machine::kGraphicsWidth - 1);
}

// Colour 3 exactly on columns left..left + 4 and rows top..top + 4, among the rows and columns
// around that square.
void expectGunSquare(const machine::Screen& screen, int left, int top) {
    // Looks two pixels beyond the square on each side, so one that is too large or shifted fails
    // as well.
    for (int x = left - 2; x <= left + 6; ++x) {
        for (int y = top - 2; y <= top + 6; ++y) {
            const bool inside = x >= left && x <= left + 4 && y >= top && y <= top + 4;
            EXPECT_EQ(screen.pixel(x, y) == 3, inside) << "column " << x << ", row " << y;
        }
    }
}

TEST(DrawGuns, FiveByFiveSquaresCentredOnTheSurface) {
    BattleState state;
    state.heights.fill(100.0F);
    state::side(state, state::SideId::left).gunX = 20.0F;
    state::side(state, state::SideId::right).gunX = 198.0F;
    state.heights[198] = 60.5F;  // the gun's own column decides: its surface row 139.5 rounds to 140
    machine::Screen screen;
    screen.setGraphicsMode();
    battlefield::drawGuns(screen, state);
    expectGunSquare(screen, 18, 98);
    expectGunSquare(screen, 196, 138);
}

TEST(DrawGuns, LoweredGunIsDrawnLowerAndTheOldSquareStays) {
    BattleState state;
    state.heights.fill(100.0F);
    state::side(state, state::SideId::left).gunX = 20.0F;
    state::side(state, state::SideId::right).gunX = 250.0F;
    machine::Screen screen;
    screen.setGraphicsMode();
    battlefield::drawGuns(screen, state);

    state.heights[20] -= 3.5F;  // surface row 103.5: the square spans nearest(101.5) to nearest(105.5)
    battlefield::drawGuns(screen, state);
    for (int x = 18; x <= 22; ++x) {
        // The old square covers rows 98 to 102 and the new one 102 to 106, so together they leave
        // no gap.
        for (int y = 98; y <= 106; ++y) {
            EXPECT_EQ(screen.pixel(x, y), 3) << "column " << x << ", row " << y;
        }
        EXPECT_EQ(screen.pixel(x, 97), 0) << x;
        // No ground was drawn in this test, so the row under the lowered square is still 0.
        EXPECT_EQ(screen.pixel(x, 107), 0) << x;
    }
    expectGunSquare(screen, 248, 98);
}

}  // namespace
