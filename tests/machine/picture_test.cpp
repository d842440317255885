// The colours the screen shows in the frames a window presents.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <vector>

#include "machine/frame.h"
#include "machine/screen.h"

namespace machine {
namespace {

// Colours 0..3 at (0, 0), (1, 0), (2, 0) and (3, 0).
Screen fourColours() {
    Screen screen;
    screen.setGraphicsMode();
    for (int colour = 0; colour < 4; ++colour) {
        screen.plotPoint(colour, 0, colour);
    }
    return screen;
}

std::vector<std::uint32_t> frameOf(const Screen& screen) {
    // The caller sizes the buffer: one 32-bit value for each pixel, row after row, so pixel (x, y)
    // is at x + y * width.
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(screen.width() * kScreenHeight), 0);
    renderFrame(screen, frame);
    return frame;
}

struct PaletteCase {
    // Also used as the suffix of the test's name, so it must be unique in the table and keep to
    // characters GoogleTest allows there, such as letters and digits.
    const char* name;
    int background;
    int palette;
    // Indexed by the pixel's colour number and written as 0xAARRGGBB with full alpha; entry 0 is
    // the background.
    std::uint32_t colours[4];
};

void PrintTo(const PaletteCase& shown, std::ostream* out) {
    *out << shown.name;
}

class FrameColours : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(FrameColours, ShowTheBackgroundAndThePalette) {
    const PaletteCase& shown = GetParam();
    Screen screen = fourColours();
    // The colours are chosen after the pixels were plotted, so the test also shows that already
    // plotted pixels take on the new palette.
    screen.setColours(shown.background, shown.palette);
    const std::vector<std::uint32_t> frame = frameOf(screen);
    for (int colour = 0; colour < 4; ++colour) {
        EXPECT_EQ(frame[static_cast<std::size_t>(colour)], shown.colours[colour]) << "colour " << colour;
    }
    // The last pixel was never plotted, so it must show the background as well.
    EXPECT_EQ(frame.back(), shown.colours[0]);
}

// Backgrounds outside 0..15 wrap to their low four bits: 16 becomes 0, INT_MAX becomes 15, and -5
// becomes 11, light cyan. A plain % 16 would leave -5 negative. Palette 7 gives the same colours
// as palette 1.
INSTANTIATE_TEST_SUITE_P(
    Palettes, FrameColours,
    ::testing::Values(
        PaletteCase{"BlackPaletteOne", 0, 1, {0xFF000000, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF}},
        PaletteCase{"BluePaletteOne", 1, 1, {0xFF0000AA, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF}},
        PaletteCase{"BlackPaletteZero", 0, 0, {0xFF000000, 0xFF55FF55, 0xFFFF5555, 0xFFFFFF55}},
        PaletteCase{"WhiteBackground", 15, 1, {0xFFFFFFFF, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF}},
        PaletteCase{"BrownOtherPalette", 6, 7, {0xFFAA5500, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF}},
        PaletteCase{"HugeBackground", INT_MAX, 1, {0xFFFFFFFF, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF}},
        PaletteCase{"NegativeBackground", -5, 0, {0xFF55FFFF, 0xFF55FF55, 0xFFFF5555, 0xFFFFFF55}},
        PaletteCase{"SixteenIsBlack", 16, 1, {0xFF000000, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF}}),
    [](const ::testing::TestParamInfo<PaletteCase>& param) { return param.param.name; });

TEST(FrameColours, TheAdapterHasSixteenColours) {
    const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int index = 0; index < 16; ++index) {
        const Rgb colour = cgaColour(index);
        // Packs the three channels as 0xRRGGBB to match the table, which has no alpha byte.
        EXPECT_EQ((std::uint32_t{colour.r} << 16U) | (std::uint32_t{colour.g} << 8U) | colour.b,
                  expected[index])
            << index;
    }
}

TEST(FrameColours, TextScreensShowLightGreyOnBlackWhateverTheBackground) {
    Screen screen;
    screen.setColours(1, 0);
    screen.setTextWidth(80);
    // Cells are 8 pixels wide, so column 80 starts at (80 - 1) * 8 = 632, the last cell of the
    // row.
    screen.locate(1, 80);
    screen.printText("\xDB", false);  // the solid block fills pixels 632..639 of rows 0..7
    const std::vector<std::uint32_t> frame = frameOf(screen);
    ASSERT_EQ(frame.size(), 640U * 200U);
    EXPECT_EQ(frame[639], 0xFFAAAAAAU);
    // The block's lower left pixel, at x 632 and y 7. The two checks after it look just outside
    // the block, one pixel to the left and one row below.
    EXPECT_EQ(frame[632 + 7 * 640], 0xFFAAAAAAU);
    EXPECT_EQ(frame[631], 0xFF000000U);
    EXPECT_EQ(frame[639 + 8 * 640], 0xFF000000U);
}

}  // namespace
}  // namespace machine
