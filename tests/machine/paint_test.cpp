// Filling areas: held by 45° outlines, bounded by the screen, never looping.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "machine/screen.h"
#include "screen_probe.h"

namespace machine {
namespace {

using testing::countColour;
using testing::graphicsScreen;

// A diamond of four 45° lines around (cx, cy): the pixels with |dx| + |dy| = radius.
void drawDiamond(Screen& screen, int cx, int cy, int radius, int colour) {
    screen.movePen(cx, cy - radius);
    screen.lineTo(cx + radius, cy, colour);
    screen.lineTo(cx, cy + radius, colour);
    screen.lineTo(cx - radius, cy, colour);
    screen.lineTo(cx, cy - radius, colour);
}

TEST(Paint, FillsTheInsideOfADiamondAndDoesNotLeakThroughItsCorners) {
    Screen screen = graphicsScreen();
    constexpr int kRadius = 20;
    drawDiamond(screen, 100, 100, kRadius, 3);
    ASSERT_EQ(countColour(screen, 3), 4 * kRadius);
    screen.paint(100, 100, 2, 3);
    // Inside: |dx| + |dy| < radius, which is 2r² − 2r + 1 pixels.
    EXPECT_EQ(countColour(screen, 2), 2 * kRadius * kRadius - 2 * kRadius + 1);
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kGraphicsWidth; ++x) {
            const int distance = std::abs(x - 100) + std::abs(y - 100);
            const int expected = distance < kRadius ? 2 : distance == kRadius ? 3 : 0;
            ASSERT_EQ(screen.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(Paint, AnOutlineOfAnotherColourDoesNotHoldTheFill) {
    Screen screen = graphicsScreen();
    drawDiamond(screen, 160, 100, 30, 3);
    screen.paint(160, 100, 2, 2);
    EXPECT_EQ(countColour(screen, 2), kGraphicsWidth * kScreenHeight);
}

TEST(Paint, SpreadsOverPixelsAlreadyOfTheFillColour) {
    Screen screen = graphicsScreen();
    screen.movePen(10, 10);
    screen.boxTo(30, 30, 3);
    screen.plotPoint(20, 20, 2);
    screen.plotPoint(21, 12, 1);
    screen.movePen(15, 25);
    screen.lineTo(28, 25, 1);  // a stroke of the fill colour inside the box
    screen.paint(12, 28, 1, 3);
    EXPECT_EQ(countColour(screen, 1), 19 * 19);
    EXPECT_EQ(countColour(screen, 2), 0);
    EXPECT_EQ(screen.pixel(9, 9), 0);

    // Filling with the colour the area already has still spreads and clears what lies in it.
    screen.plotPoint(20, 20, 2);
    screen.paint(11, 11, 0, 3);
    EXPECT_EQ(countColour(screen, 1), 0);
    EXPECT_EQ(countColour(screen, 2), 0);
    EXPECT_EQ(countColour(screen, 3), 80);
}

TEST(Paint, IsBoundedByTheScreenEdges) {
    Screen screen = graphicsScreen();
    drawDiamond(screen, 5, 100, 12, 2);  // its left corner lies off the screen
    screen.paint(1, 100, 2, 2);
    int inside = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kGraphicsWidth; ++x) {
            if (std::abs(x - 5) + std::abs(y - 100) <= 12) {
                ++inside;
                EXPECT_EQ(screen.pixel(x, y), 2) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(countColour(screen, 2), inside);
}

TEST(Paint, AWholeScreenFillNeedsNoDeepCalls) {
    Screen screen;
    screen.setTextWidth(80);
    screen.paint(639, 199, 1, 3);
    EXPECT_EQ(countColour(screen, 1), kMaxScreenWidth * kScreenHeight);
}

TEST(Paint, AStartOnTheBorderOrOffTheScreenChangesNothing) {
    Screen screen = graphicsScreen();
    drawDiamond(screen, 100, 100, 10, 3);
    screen.paint(100, 90, 1, 3);  // the top corner of the outline
    screen.paint(100, 200, 1, 3);
    screen.paint(-1, 50, 1, 3);
    screen.paint(INT_MAX, INT_MIN, 1, 3);
    EXPECT_EQ(countColour(screen, 1), 0);
    EXPECT_EQ(countColour(screen, 3), 40);
}

}  // namespace
}  // namespace machine
