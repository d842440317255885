// The burst: its outline, the solid figure after the fill, the screen edge, the colour carried over.
#include "effects/burst.h"

#include <gtest/gtest.h>

#include "screen_pixels.h"

namespace {

using effects::DrawingState;
using effects_test::onScreen;
using effects_test::Pixels;
using effects_test::pixelsOfColour;

// The outline around the impact pixel (x0, y0): a side rising at 45° to the left from the impact
// pixel, a row of eight teeth 2 pixels high, and a side falling back to the pixel below and to the
// right of the impact pixel.
Pixels outline(int x0, int y0) {
    Pixels pixels;
    for (int k = 0; k <= 15; ++k) {
        pixels.insert({x0 - k, y0 - k});
    }
    constexpr int kToothRise[] = {0, 1, 2, 1};
    for (int dx = -15; dx <= 17; ++dx) {
        pixels.insert({x0 + dx, y0 - 15 - kToothRise[(dx + 15) % 4]});
    }
    for (int k = 0; k <= 16; ++k) {
        pixels.insert({x0 + 17 - k, y0 - 15 + k});
    }
    return pixels;
}

// The solid figure: every row between the two sides, the teeth above them, the apex below.
Pixels solidBurst(int x0, int y0) {
    Pixels pixels;
    for (int dy = -15; dy <= 0; ++dy) {
        for (int dx = dy; dx <= 2 - dy; ++dx) {
            pixels.insert({x0 + dx, y0 + dy});
        }
    }
    pixels.insert({x0 + 1, y0 + 1});
    for (int tip = -13; tip <= 15; tip += 4) {
        pixels.insert({x0 + tip, y0 - 17});
        for (int dx = tip - 1; dx <= tip + 1; ++dx) {
            pixels.insert({x0 + dx, y0 - 16});
        }
    }
    return pixels;
}

machine::Screen blankGraphicsScreen() {
    machine::Screen screen;
    screen.setGraphicsMode();
    return screen;
}

TEST(BurstOutline, IsTheToothedTriangleAboveTheImpactPixel) {
    machine::Screen screen = blankGraphicsScreen();
    DrawingState drawing;
    screen.plotPoint(100, 120, 2);
    effects::drawMacro(screen, drawing, effects::burstMacro);

    const Pixels drawn = pixelsOfColour(screen, 2);
    EXPECT_EQ(drawn, outline(100, 120));
    ASSERT_EQ(drawn.size(), 64U);
    EXPECT_EQ(drawn.begin()->first, 85);
    EXPECT_EQ(drawn.rbegin()->first, 117);
    for (int column = 87; column <= 115; column += 4) {
        EXPECT_EQ(screen.pixel(column, 103), 2) << "tooth tip at column " << column;
        EXPECT_EQ(screen.pixel(column + 2, 103), 0) << "between the teeth at column " << column + 2;
    }
    EXPECT_EQ(screen.pixel(101, 121), 2);
    EXPECT_EQ(screen.pixel(101, 120), 0) << "the start and the end touch only at a corner";
    EXPECT_EQ(screen.penX(), 101);
    EXPECT_EQ(screen.penY(), 121);
    EXPECT_EQ(drawing.drawColour, 2);
}

struct BurstCase {
    float shellX;
    float shellY;
    int x0;  // the impact pixel
    int y0;
};

class Burst : public testing::TestWithParam<BurstCase> {};

TEST_P(Burst, IsOneSolidFigureInColourTwoAndNothingElse) {
    const BurstCase& burst = GetParam();
    machine::Screen screen = blankGraphicsScreen();
    DrawingState drawing;
    effects::drawBurst(screen, drawing, burst.shellX, burst.shellY);
    EXPECT_EQ(pixelsOfColour(screen, 2), onScreen(solidBurst(burst.x0, burst.y0)));
    EXPECT_EQ(pixelsOfColour(screen, 0).size(),
              static_cast<std::size_t>(machine::kGraphicsWidth * machine::kScreenHeight) -
                  onScreen(solidBurst(burst.x0, burst.y0)).size());
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Burst,
    testing::Values(BurstCase{100.0F, 80.0F, 100, 120},
                    // Each coordinate is rounded on its own, a half away from zero: 200 − 79.5.
                    BurstCase{99.5F, 79.5F, 100, 121}, BurstCase{100.4F, 80.6F, 100, 119},
                    // The three leftmost columns fall off the screen; the fill stops at the edge.
                    BurstCase{12.0F, 80.0F, 12, 120},
                    // The apex below the bottom row, the right side beyond the right edge.
                    BurstCase{310.0F, 0.0F, 310, 200}));

TEST(Burst, ShowsItsWholeFigureOf321Pixels) {
    machine::Screen screen = blankGraphicsScreen();
    DrawingState drawing;
    effects::drawBurst(screen, drawing, 100.0F, 80.0F);
    EXPECT_EQ(pixelsOfColour(screen, 2).size(), 321U);
    EXPECT_EQ(screen.pixel(100, 119), 2) << "the fill starts just above the impact pixel";
}

TEST(Burst, TheSecondOfARunOnAClearedScreenLooksLikeTheFirst) {
    machine::Screen screen = blankGraphicsScreen();
    DrawingState drawing;
    effects::drawBurst(screen, drawing, 100.0F, 80.0F);
    const Pixels first = pixelsOfColour(screen, 2);
    screen.clearScreen();
    effects::drawBurst(screen, drawing, 100.0F, 80.0F);
    EXPECT_EQ(pixelsOfColour(screen, 2), first);
    EXPECT_EQ(first.size(), 321U);
}

TEST(Burst, LeavesColourTwoForTheNextBurstWhateverItDrewIn) {
    machine::Screen screen = blankGraphicsScreen();
    DrawingState drawing{3};
    effects::drawBurst(screen, drawing, 200.0F, 100.0F);
    EXPECT_EQ(drawing.drawColour, 2);
    screen.clearScreen();
    effects::drawBurst(screen, drawing, 200.0F, 100.0F);
    EXPECT_EQ(pixelsOfColour(screen, 2), solidBurst(200, 100));
}

}  // namespace
