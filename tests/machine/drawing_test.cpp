// Lines, boxes, points and images on the graphics screen, clipping and wild coordinates included.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <set>

#include "machine/screen.h"
#include "screen_probe.h"

namespace machine {
namespace {

using testing::countColour;
using testing::graphicsScreen;
using testing::Point;
using testing::pointsOfColour;

// The pixels are held as a set, so the order of drawing and a pixel drawn twice make no
// difference, while a missing or stray one does.
struct LineCase {
    const char* name;
    Point from;
    Point to;
    std::set<Point> pixels;
};

// Without this overload a failure would print the parameter as raw bytes; the name is enough to
// find the case.
void PrintTo(const LineCase& shown, std::ostream* out) {
    *out << shown.name;
}

class LineShapes : public ::testing::TestWithParam<LineCase> {};

// The pen is set at one end and the line drawn to the other in colour 2. The whole set is
// compared, so extra pixels fail as well as gaps. The pen must finish exactly on the far end,
// since the next lineTo starts from there.
TEST_P(LineShapes, DrawsExactlyTheRoundedIdealLine) {
    const LineCase& line = GetParam();
    Screen screen = graphicsScreen();
    screen.movePen(line.from.first, line.from.second);
    screen.lineTo(line.to.first, line.to.second, 2);
    EXPECT_EQ(pointsOfColour(screen, 2), line.pixels);
    EXPECT_EQ(screen.penX(), line.to.first);
    EXPECT_EQ(screen.penY(), line.to.second);
}

// Horizontal and Vertical run towards smaller coordinates, and Point has both ends equal and must
// still draw its one pixel. The sloped cases pin down the rounding: an offset of exactly one half
// already moves to the next column or row.
INSTANTIATE_TEST_SUITE_P(
    Slopes, LineShapes,
    ::testing::Values(
        LineCase{"Point", {7, 9}, {7, 9}, {{7, 9}}},
        LineCase{"Horizontal", {5, 3}, {1, 3}, {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        LineCase{"Vertical", {0, 199}, {0, 196}, {{0, 196}, {0, 197}, {0, 198}, {0, 199}}},
        LineCase{"Diagonal", {10, 10}, {13, 7}, {{10, 10}, {11, 9}, {12, 8}, {13, 7}}},
        // y = x / 3, rounded: 0 0 1 1 1 2 2
        LineCase{"Shallow", {0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        // x = y / 4 from (20, 50) upward to (22, 42): offsets 0 0 1 1 1 1 2 2 2 (halves go forward)
        LineCase{"Steep",
                 {20, 50},
                 {22, 42},
                 {{20, 50}, {20, 49}, {21, 48}, {21, 47}, {21, 46}, {21, 45}, {22, 44}, {22, 43}, {22, 42}}},
        // y = 2x / 5 from the right: 0 .4 .8 1.2 1.6 2
        LineCase{"ShallowLeftward",
                 {105, 60},
                 {100, 62},
                 {{105, 60}, {104, 60}, {103, 61}, {102, 61}, {101, 62}, {100, 62}}}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return param.param.name; });

// The classic error-accumulating line, run over its whole length: a reference for the clipped
// drawing, which skips straight to the part on the screen.
std::set<Point> referenceLine(int x0, int y0, int x1, int y1, int width) {
    std::set<Point> points;
    // The subtraction is done in long long because the distance between two ints may not fit an
    // int: INT_MAX − INT_MIN is 2^32 − 1.
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    const long long dy = std::llabs(static_cast<long long>(y1) - y0);
    const int sx = x1 < x0 ? -1 : 1;
    const int sy = y1 < y0 ? -1 : 1;
    // The axis with the longer distance advances by one at each step and the other follows when
    // the error calls for it; an exact diagonal counts as x-major.
    const bool xMajor = dx >= dy;
    const long long major = xMajor ? dx : dy;
    const long long minor = xMajor ? dy : dx;
    long long x = x0;
    long long y = y0;
    // Twice the distance of the ideal line past the middle between the two candidate pixels.
    long long error = 2 * minor - major;
    // The bound is inclusive, so both ends are visited: major + 1 pixels, and a single one when
    // the ends coincide.
    for (long long step = 0; step <= major; ++step) {
        // Clipping affects just what is recorded. The walk goes on outside the screen, so the
        // error is right when the line enters it.
        if (x >= 0 && x < width && y >= 0 && y < kScreenHeight) {
            points.emplace(static_cast<int>(x), static_cast<int>(y));
        }
        // For (0, 0) to (6, 2) major is 6 and minor 2, so the error starts at 4 − 6 = −2. After
        // the first pixel it is 2, and y steps once (0, 0) and (1, 0) are recorded: 2 − 12 + 4 =
        // −6. It then takes two more pixels to reach 2 again, giving rows 0 0 1 1 1 2 2. Zero
        // counts as a step, which sends halves forward.
        if (error >= 0 && step < major) {
            (xMajor ? y : x) += xMajor ? sy : sx;
            error -= 2 * major;
        }
        error += 2 * minor;
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
    return points;
}

// No pixels are listed here, because the expected ones are computed by referenceLine from the same
// two ends.
struct ClipCase {
    const char* name;
    Point from;
    Point to;
};

void PrintTo(const ClipCase& shown, std::ostream* out) {
    *out << shown.name;
}

class LineClipping : public ::testing::TestWithParam<ClipCase> {};

// The clipped line must have the very pixels of the unclipped one. A line cut at the edge and then
// redrawn from the rounded cut point would have a slightly different slope and fail here.
TEST_P(LineClipping, DrawsTheOnScreenPartOfTheFullLine) {
    const ClipCase& line = GetParam();
    Screen screen = graphicsScreen();
    screen.movePen(line.from.first, line.from.second);
    screen.lineTo(line.to.first, line.to.second, 1);
    const std::set<Point> expected =
        referenceLine(line.from.first, line.from.second, line.to.first, line.to.second, kGraphicsWidth);
    // A case that missed the screen would compare two empty sets and prove nothing, so it is
    // refused first.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(pointsOfColour(screen, 1), expected);
}

// The first four cases have one end on the screen and cross one edge; the others have both ends
// outside. In VeryFarAway dx is 2999999 and dy 3000001, so y is the major axis by a mere two
// steps, and the reference walks about three million pixels to reach the screen.
INSTANTIATE_TEST_SUITE_P(Edges, LineClipping,
                         ::testing::Values(ClipCase{"LeftEdge", {-37, 20}, {50, 61}},
                                           ClipCase{"RightEdge", {300, 150}, {353, 104}},
                                           ClipCase{"TopEdge", {40, -90}, {71, 30}},
                                           ClipCase{"BottomEdge", {250, 180}, {233, 263}},
                                           ClipCase{"AcrossTheScreen", {-500, 321}, {800, -117}},
                                           ClipCase{"SteepThroughCorner", {-3, -10}, {20, 230}},
                                           ClipCase{"FarAway", {-4000, 7003}, {4517, -7129}},
                                           ClipCase{"VeryFarAway", {-1999999, 2000101}, {1000000, -999900}}),
                         [](const ::testing::TestParamInfo<ClipCase>& param) { return param.param.name; });

// The background is counted instead of a drawn colour, so a stray pixel shows up whatever colour
// lineTo uses when none is given.
TEST(LineClipping, LineWhollyOffTheScreenDrawsNothing) {
    Screen screen = graphicsScreen();
    screen.movePen(-10, 5);
    screen.lineTo(5, -10);  // passes the corner outside: its pixels have x + y = -5
    // This line stays to the right of column 319 over its whole length, though its rows are all on
    // the screen.
    screen.movePen(330, 0);
    screen.lineTo(400, 199);
    EXPECT_EQ(countColour(screen, 0), kGraphicsWidth * kScreenHeight);
    // The pen goes to the end of the line even when no pixel was drawn.
    EXPECT_EQ(screen.penX(), 400);
}

// These lines are 2^32 pixels long, so walking them pixel by pixel, as referenceLine does, would
// take far too long, and their lengths overflow an int. The expected pixels are worked out by hand
// instead. The three lines cross, so the order of drawing decides the colour at the crossings.
TEST(LineClipping, WildCoordinatesDrawTheirOnScreenPartAtOnce) {
    Screen screen = graphicsScreen();
    screen.movePen(INT_MIN, INT_MIN);
    screen.lineTo(INT_MAX, INT_MAX, 1);  // the exact diagonal through (0, 0)
    screen.movePen(INT_MAX, 100);
    screen.lineTo(INT_MIN, 100, 2);
    screen.movePen(300, INT_MIN);
    screen.lineTo(300, INT_MAX, 3);
    std::set<Point> diagonal;
    for (int k = 0; k < kScreenHeight; ++k) {
        // The row drawn second in colour 2 covers the diagonal at (100, 100).
        if (k != 100) {
            diagonal.emplace(k, k);
        }
    }
    EXPECT_EQ(pointsOfColour(screen, 1), diagonal);
    EXPECT_EQ(countColour(screen, 2), kGraphicsWidth - 1);  // row 100 but where column 300 crosses
    EXPECT_EQ(countColour(screen, 3), kScreenHeight);
    EXPECT_EQ(screen.pixel(300, 100), 3);
    EXPECT_EQ(screen.pixel(100, 100), 2);
}

TEST(Boxes, OutlineAndFilledBoxCoverTheirRectangles) {
    Screen screen = graphicsScreen();
    screen.movePen(15, 24);
    // The pen is at the lower right corner and the target is the upper left, so the box must not
    // depend on the order of its corners. Both corners belong to it: columns 10 to 15 and rows 20
    // to 24, hence 2 × 6 + 2 × 5 − 4 = 18 pixels.
    screen.boxTo(10, 20, 1);
    EXPECT_EQ(countColour(screen, 1), 18);  // a 6 × 5 outline
    for (const Point& corner : {Point{10, 20}, Point{15, 20}, Point{10, 24}, Point{15, 24}}) {
        EXPECT_EQ(screen.pixel(corner.first, corner.second), 1);
    }
    for (int y = 21; y <= 23; ++y) {
        for (int x = 11; x <= 14; ++x) {
            EXPECT_EQ(screen.pixel(x, y), 0) << x << "," << y;
        }
    }
    // The pen rests on the corner passed to boxTo, not on the lower or right one.
    EXPECT_EQ(screen.penX(), 10);
    EXPECT_EQ(screen.penY(), 20);

    screen.movePen(100, 50);
    screen.filledBoxTo(104, 55, 2);
    // Columns 100 to 104 by rows 50 to 55, both ends included: 5 × 6 = 30.
    EXPECT_EQ(countColour(screen, 2), 30);
    EXPECT_EQ(screen.pixel(104, 55), 2);
    EXPECT_EQ(screen.pixel(105, 55), 0);
    EXPECT_EQ(screen.pixel(100, 49), 0);
    EXPECT_EQ(screen.penX(), 104);
}

TEST(Boxes, ClippedAtTheEdgesAndSafeForWildCorners) {
    Screen screen = graphicsScreen();
    screen.movePen(-5, -5);
    screen.boxTo(3, 3, 1);  // only the right and bottom edges show
    // The left and top edges lie at −5 and must vanish, not be pulled in to column 0 or row 0.
    EXPECT_EQ(pointsOfColour(screen, 1),
              (std::set<Point>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 0}, {3, 1}, {3, 2}}));
    screen.movePen(INT_MIN, 190);
    screen.filledBoxTo(INT_MAX, INT_MAX, 2);
    // Rows 190 to 199 remain, ten full rows. The box is wider than an int can count, so the limits
    // have to be clipped before a width is taken.
    EXPECT_EQ(countColour(screen, 2), kGraphicsWidth * 10);
    screen.movePen(INT_MIN, INT_MIN);
    screen.boxTo(INT_MAX, INT_MAX, 3);  // every edge lies off the screen
    EXPECT_EQ(countColour(screen, 3), 0);
}

TEST(Points, PlotAndEraseMoveThePenAndSkipOffScreenPoints) {
    Screen screen = graphicsScreen();
    screen.plotPoint(319, 199);
    // Without a colour argument plotPoint draws in colour 3.
    EXPECT_EQ(screen.pixel(319, 199), 3);
    screen.plotPoint(5, 6, 2);
    EXPECT_EQ(screen.pixel(5, 6), 2);
    screen.erasePoint(319, 199);
    EXPECT_EQ(screen.pixel(319, 199), 0);
    EXPECT_EQ(screen.penX(), 319);
    EXPECT_EQ(screen.penY(), 199);
    // These points lie just past the right edge, just above the top and far away. None may wrap
    // round to another row or column; the earlier pixel of colour 3 has been erased, so the count
    // must be 0.
    screen.plotPoint(320, 10);
    screen.plotPoint(10, -1);
    screen.plotPoint(INT_MIN, INT_MAX);
    EXPECT_EQ(countColour(screen, 3), 0);
    // The pen takes the coordinates as given, without clipping, although nothing was plotted.
    EXPECT_EQ(screen.penX(), INT_MIN);
    // Reading outside the screen gives −1, which cannot be confused with the colours 0 to 3.
    EXPECT_EQ(screen.pixel(-1, 0), -1);
    EXPECT_EQ(screen.pixel(0, 200), -1);
}

TEST(Points, EveryChangeAdvancesTheVersion) {
    Screen screen = graphicsScreen();
    std::uint64_t version = screen.version();
    // The lambda also moves the baseline to the current version, so each check covers just the
    // change made since the previous one.
    const auto advanced = [&] {
        const bool grew = screen.version() > version;
        version = screen.version();
        return grew;
    };
    screen.plotPoint(1, 1);
    EXPECT_TRUE(advanced());
    screen.lineTo(9, 9);
    EXPECT_TRUE(advanced());
    screen.printText("A", false);
    EXPECT_TRUE(advanced());
    screen.setColours(1, 0);
    EXPECT_TRUE(advanced());
    screen.paint(100, 100, 1, 3);
    EXPECT_TRUE(advanced());
}

// The pattern has the rows 0 1 2 3, 2 3 0 1 and 0 1 2 3, so it holds all four colours and shows a
// shifted or mirrored row. The screen member is built before SetUp draws on it, and each test gets
// a fresh one.
class Images : public ::testing::Test {
protected:
    void SetUp() override {
        // A 4 × 3 pattern at (50, 40): colour (x + 2y) mod 4.
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                screen.plotPoint(50 + x, 40 + y, (x + 2 * y) % 4);
            }
        }
    }
    Screen screen = graphicsScreen();
};

TEST_F(Images, CaptureCopiesTheInclusiveRectangleWhicheverCornersAreGiven) {
    // The corners are passed lower right first. The size is inclusive, 53 − 50 + 1 = 4 by 42 − 40
    // + 1 = 3, and at(0, 0) is still the upper left pixel.
    const Image image = screen.captureImage(53, 42, 50, 40);
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(image.at(x, y), (x + 2 * y) % 4) << x << "," << y;
        }
    }
}

TEST_F(Images, CaptureReadsOffScreenPixelsAsZeroAndIsCutToTheLargestSide) {
    screen.plotPoint(0, 0, 2);
    const Image corner = screen.captureImage(-2, -1, 1, 0);
    ASSERT_EQ(corner.width, 4);
    ASSERT_EQ(corner.height, 2);
    // The rectangle starts at (−2, −1), so screen pixel (0, 0) lands at (2, 1) in the image; (3,
    // 0) stands for (1, −1), which is above the screen.
    EXPECT_EQ(corner.at(2, 1), 2);
    EXPECT_EQ(corner.at(0, 0), 0);
    EXPECT_EQ(corner.at(3, 0), 0);

    const Image huge = screen.captureImage(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(huge.width, kMaxImageSide);
    EXPECT_EQ(huge.height, kMaxImageSide);
    const Image wide = screen.captureImage(50, 40, 50 + 200, 40);
    EXPECT_EQ(wide.width, kMaxImageSide);
    EXPECT_EQ(wide.height, 1);
    // The cut keeps the left end: column 3 is still pixel (53, 40), the 3 in the pattern's first
    // row.
    EXPECT_EQ(wide.at(3, 0), 3);
}

// Colour 0 is written too, as 3, so an image replaces its whole block and has no transparent
// pixels. The pixels just right of and below the block must stay untouched.
TEST_F(Images, InvertedPutWritesThreeMinusEachColour) {
    const Image image = screen.captureImage(50, 40, 53, 42);
    screen.putImageInverted(200, 100, image);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(screen.pixel(200 + x, 100 + y), 3 - (x + 2 * y) % 4) << x << "," << y;
        }
    }
    EXPECT_EQ(screen.pixel(204, 100), 0);
    EXPECT_EQ(screen.pixel(200, 103), 0);
}

TEST_F(Images, AStampOfColourThreeBlanksABlockAndSkipsWhatIsOffTheScreen) {
    // The stamp is made on a screen of its own, 13 × 13 pixels of colour 3, each of which becomes
    // 0 when put inverted.
    Screen stampSource = graphicsScreen();
    stampSource.movePen(0, 0);
    stampSource.filledBoxTo(12, 12, 3);
    const Image stamp = stampSource.captureImage(0, 0, 12, 12);

    screen.movePen(0, 0);
    // Filling everything with colour 1 also covers the fixture's pattern, so the zeros counted
    // below come from the stamp alone.
    screen.filledBoxTo(319, 199, 1);
    screen.putImageInverted(-6, 193, stamp);  // only a 7 × 7 corner is on the screen
    // From −6 the stamp spans columns −6 to 6 and rows 193 to 205, leaving columns 0 to 6 and rows
    // 193 to 199.
    EXPECT_EQ(countColour(screen, 0), 49);
    EXPECT_EQ(screen.pixel(6, 199), 0);
    EXPECT_EQ(screen.pixel(7, 199), 1);
    EXPECT_EQ(screen.pixel(0, 192), 1);
    // Adding an offset inside the image to INT_MAX would overflow an int; the put must draw
    // nothing, and the count stays 49.
    screen.putImageInverted(INT_MAX, INT_MAX, stamp);
    screen.putImageInverted(INT_MIN, 0, stamp);
    EXPECT_EQ(countColour(screen, 0), 49);
}

}  // namespace
}  // namespace machine
