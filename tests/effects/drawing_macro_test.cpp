// The drawing macro interpreter: the four diagonal moves, the colour command and odd text.
#include "effects/drawing_macro.h"

#include <gtest/gtest.h>

#include "screen_pixels.h"

namespace {

using effects::DrawingState;
using effects::drawMacro;
using effects_test::Pixels;
using effects_test::pixelsOfColour;

// Runs drawMacro on a graphics screen and checks three results: the pixels in one colour, the pen
// position kept by the screen, and the colour kept in DrawingState. The table cases start from a
// pen at (50, 50) and cover single moves, joined moves and text that is skipped. Two of the later
// tests pass the same screen and DrawingState to several macros, so each call starts from the pen
// and colour the previous one left.
machine::Screen graphicsScreenWithPenAt(int x, int y) {
    machine::Screen screen;
    screen.setGraphicsMode();
    screen.movePen(x, y);
    return screen;
}

struct MoveCase {
    const char* text;
    Pixels pixels;  // drawn from a pen at (50, 50)
    int penX;
    int penY;
};

class Move : public testing::TestWithParam<MoveCase> {};

// A move of n draws n + 1 pixels because its starting pixel is drawn too: H3 gives four, E0 gives
// one. In E1F1 the pixel (51, 49) ends one move and starts the next, so the set holds three.
TEST_P(Move, DrawsOnePixelOnEachRowItCrossesAndLeavesThePenAtItsEnd) {
    const MoveCase& move = GetParam();
    machine::Screen screen = graphicsScreenWithPenAt(50, 50);
    DrawingState drawing;
    drawMacro(screen, drawing, move.text);
    EXPECT_EQ(pixelsOfColour(screen, drawing.drawColour), move.pixels);
    EXPECT_EQ(screen.penX(), move.penX);
    EXPECT_EQ(screen.penY(), move.penY);
}

INSTANTIATE_TEST_SUITE_P(Directions, Move,
                         testing::Values(MoveCase{"H3", {{50, 50}, {49, 49}, {48, 48}, {47, 47}}, 47, 47},
                                         MoveCase{"E3", {{50, 50}, {51, 49}, {52, 48}, {53, 47}}, 53, 47},
                                         MoveCase{"F3", {{50, 50}, {51, 51}, {52, 52}, {53, 53}}, 53, 53},
                                         MoveCase{"G3", {{50, 50}, {49, 51}, {48, 52}, {47, 53}}, 47, 53},
                                         MoveCase{"E0", {{50, 50}}, 50, 50},
                                         MoveCase{"E1F1", {{50, 50}, {51, 49}, {52, 50}}, 52, 50},
                                         // Moves without a number and text that is no command change nothing.
                                         MoveCase{"H", {}, 50, 50}, MoveCase{"", {}, 50, 50},
                                         MoveCase{"Z9 e2#", {}, 50, 50},
                                         MoveCase{"G1XF", {{50, 50}, {49, 51}}, 49, 51}));

TEST(DrawMacro, AHugeMoveIsCutShortWithoutOverflowAndDrawsToTheScreenEdge) {
    machine::Screen screen = graphicsScreenWithPenAt(50, 50);
    DrawingState drawing;
    drawMacro(screen, drawing, "H99999999999999999999");
    Pixels diagonal;
    for (int k = 0; k <= 50; ++k) {
        diagonal.insert({k, k});
    }
    EXPECT_EQ(pixelsOfColour(screen, 2), diagonal);
    // The pen is not held at the screen edge: it runs on to negative coordinates, equal in x and y
    // because the move stays on the diagonal.
    EXPECT_LT(screen.penX(), 0);
    EXPECT_EQ(screen.penX(), screen.penY());
    // Back along the same line, as long: the pen returns to where it started.
    drawMacro(screen, drawing, "C1F99999999999999999999");
    EXPECT_EQ(pixelsOfColour(screen, 1), diagonal);
    // This holds only if both oversized moves are cut to the same length.
    EXPECT_EQ(screen.penX(), 50);
    EXPECT_EQ(screen.penY(), 50);
}

TEST(DrawMacro, TheColourCommandHoldsForLaterMovesAndLaterMacros) {
    machine::Screen screen = graphicsScreenWithPenAt(50, 50);
    DrawingState drawing;
    drawMacro(screen, drawing, "E1C1E1");
    EXPECT_EQ(screen.pixel(50, 50), 2);
    EXPECT_EQ(screen.pixel(51, 49), 1) << "the second move starts on the end of the first";
    EXPECT_EQ(screen.pixel(52, 48), 1);
    EXPECT_EQ(drawing.drawColour, 1);
    drawMacro(screen, drawing, "E1");
    EXPECT_EQ(screen.pixel(53, 47), 1);
    drawMacro(screen, drawing, "C3F1C");
    EXPECT_EQ(screen.pixel(54, 48), 3);
    EXPECT_EQ(drawing.drawColour, 3) << "a colour command without a number changes nothing";
}

TEST(DrawMacro, AColourBeyondTheFourIsTakenAsTheHighest) {
    machine::Screen screen = graphicsScreenWithPenAt(50, 50);
    DrawingState drawing;
    // 99999999999 does not fit in 32 bits, so ending at 3 shows that an oversized number is
    // capped, not wrapped round.
    drawMacro(screen, drawing, "C99999999999F1");
    EXPECT_EQ(drawing.drawColour, 3);
    EXPECT_EQ(screen.pixel(51, 51), 3);
}

}  // namespace
