// The window's picture layout and its opening size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/sdl/picture_layout.h"

namespace {

using hosts::sdl::Box;
using hosts::sdl::layoutPicture;

struct LayoutCase {
    int outputWidth;
    int outputHeight;
    int screenWidth;
    bool squarePixels;
    Box box;
    int scaleX;
    int scaleY;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.outputWidth << "x" << c.outputHeight << " screen " << c.screenWidth
         << (c.squarePixels ? " square" : "");
}

class PictureLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PictureLayoutTest, PlacesTheFrameAndPicksTheSharpFactors) {
    const LayoutCase& c = GetParam();
    const hosts::sdl::PictureLayout layout =
        layoutPicture(c.outputWidth, c.outputHeight, c.screenWidth, c.squarePixels);
    EXPECT_EQ(layout.box, c.box);
    EXPECT_EQ(layout.scaleX, c.scaleX);
    EXPECT_EQ(layout.scaleY, c.scaleY);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PictureLayoutTest,
    testing::Values(
        // The opening window: the 4:3 frame fills it; the sharp copy is 960×800, smoothed down to 720 rows.
        LayoutCase{960, 720, 320, false, {0, 0, 960, 720}, 3, 4},
        // A 5:4 fullscreen: bars above and below.
        LayoutCase{1280, 1024, 320, false, {0, 32, 1280, 960}, 4, 5},
        // A 16:9 fullscreen: bars left and right.
        LayoutCase{1920, 1080, 320, false, {240, 0, 1440, 1080}, 5, 6},
        // The 80-column text screen fills the same frame with half as wide a copy factor.
        LayoutCase{960, 720, 640, false, {0, 0, 960, 720}, 2, 4},
        LayoutCase{1920, 1080, 640, false, {240, 0, 1440, 1080}, 3, 6},
        // Square pixels: an 8:5 frame, exactly three times the screen in the opening window.
        LayoutCase{960, 720, 320, true, {0, 60, 960, 600}, 3, 3},
        LayoutCase{960, 600, 640, true, {0, 0, 960, 600}, 2, 3},
        // A window smaller than the screen still gets the frame's shape; the copy stays unscaled.
        LayoutCase{100, 100, 320, false, {0, 12, 100, 75}, 1, 1},
        // Nothing to draw into.
        LayoutCase{0, 720, 320, false, {0, 0, 0, 0}, 1, 1}));

// Every size of window: the frame fits, is centred, has its shape to within a pixel, and the sharp
// copy is the smallest whole multiple that covers it.
TEST(PictureLayout, FitsAndCoversEveryWindowSize) {
    for (const bool square : {false, true}) {
        const int across = square ? 8 : 4;
        const int down = square ? 5 : 3;
        for (const int screenWidth : {320, 640}) {
            for (int width = 150; width <= 2000; width += 37) {
                for (int height = 120; height <= 1600; height += 41) {
                    const hosts::sdl::PictureLayout layout =
                        layoutPicture(width, height, screenWidth, square);
                    const Box& box = layout.box;
                    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
                    ASSERT_LE(box.x + box.width, width);
                    ASSERT_LE(box.y + box.height, height);
                    ASSERT_TRUE(box.width == width || box.height == height);
                    ASSERT_LE(std::abs(box.x - (width - box.x - box.width)), 1);
                    ASSERT_LE(std::abs(box.y - (height - box.y - box.height)), 1);
                    ASSERT_LE(std::abs(box.width * down - box.height * across), across);
                    ASSERT_GE(screenWidth * layout.scaleX, box.width);
                    ASSERT_GE(200 * layout.scaleY, box.height);
                    if (layout.scaleX > 1) {
                        ASSERT_LT(screenWidth * (layout.scaleX - 1), box.width);
                    }
                    if (layout.scaleY > 1) {
                        ASSERT_LT(200 * (layout.scaleY - 1), box.height);
                    }
                }
            }
        }
    }
}

struct SizeCase {
    int scale;
    bool squarePixels;
    int desktopWidth;
    int desktopHeight;
    hosts::sdl::WindowSize size;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << "scale " << c.scale << " desktop " << c.desktopWidth << "x" << c.desktopHeight
         << (c.squarePixels ? " square" : "");
}

class WindowSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizeTest, OpensAtTheSizeAsked) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(hosts::sdl::initialWindowSize(c.scale, c.squarePixels, c.desktopWidth, c.desktopHeight),
              c.size);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WindowSizeTest,
    testing::Values(
        // Room enough: 960×720, or 960×600 with square pixels.
        SizeCase{0, false, 1920, 1050, {960, 720}}, SizeCase{0, true, 1920, 1050, {960, 600}},
        // A small laptop screen: as large as fits under the frame margin.
        SizeCase{0, false, 1366, 738, {876, 657}},
        // An unknown desktop, and a tiny one.
        SizeCase{0, false, 0, 0, {960, 720}}, SizeCase{0, false, 300, 200, {320, 240}},
        // --scale N is taken as asked, even beyond the desktop.
        SizeCase{2, false, 1920, 1050, {640, 480}}, SizeCase{2, true, 1920, 1050, {640, 400}},
        SizeCase{5, false, 1366, 738, {1600, 1200}}, SizeCase{1, false, 0, 0, {320, 240}}));

// A window the player left at some size is kept as the scale nearest it.
TEST(WindowScale, EveryScaleComesBackFromTheSizeItOpensAt) {
    for (const bool square : {false, true}) {
        for (int scale = 1; scale <= 16; ++scale) {
            const hosts::sdl::WindowSize size = hosts::sdl::initialWindowSize(scale, square, 0, 0);
            EXPECT_EQ(hosts::sdl::scaleOfWindowSize(size.width, size.height, square), scale)
                << size.width << "x" << size.height << (square ? " square" : "");
        }
    }
}

TEST(WindowScale, AnyOtherSizeGivesTheNearestScaleThatFitsItsShorterSide) {
    struct Case {
        int width, height;
        bool square;
        int scale;
    };
    for (const Case& c : {Case{1000, 750, false, 3}, Case{1100, 800, false, 3}, Case{1120, 900, false, 4},
                          Case{1920, 500, false, 2}, Case{640, 1000, false, 2}, Case{1000, 500, true, 3},
                          Case{1000, 500, false, 2}, Case{200, 150, false, 1}, Case{0, 0, false, 1},
                          Case{20000, 20000, false, 16}, Case{20000, 20000, true, 16}}) {
        EXPECT_EQ(hosts::sdl::scaleOfWindowSize(c.width, c.height, c.square), c.scale)
            << c.width << "x" << c.height << (c.square ? " square" : "");
    }
}

}  // namespace
