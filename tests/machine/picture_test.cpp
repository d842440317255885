// The colours the screen shows: frames for a window and PNG pictures read back with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <vector>

#include "machine/frame.h"
#include "machine/png_writer.h"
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
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(screen.width() * kScreenHeight), 0);
    renderFrame(screen, frame);
    return frame;
}

struct PaletteCase {
    const char* name;
    int background;
    int palette;
    std::uint32_t colours[4];
};

void PrintTo(const PaletteCase& shown, std::ostream* out) {
    *out << shown.name;
}

class FrameColours : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(FrameColours, ShowTheBackgroundAndThePalette) {
    const PaletteCase& shown = GetParam();
    Screen screen = fourColours();
    screen.setColours(shown.background, shown.palette);
    const std::vector<std::uint32_t> frame = frameOf(screen);
    for (int colour = 0; colour < 4; ++colour) {
        EXPECT_EQ(frame[static_cast<std::size_t>(colour)], shown.colours[colour]) << "colour " << colour;
    }
    EXPECT_EQ(frame.back(), shown.colours[0]);
}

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
        EXPECT_EQ((std::uint32_t{colour.r} << 16U) | (std::uint32_t{colour.g} << 8U) | colour.b,
                  expected[index])
            << index;
    }
}

TEST(FrameColours, TextScreensShowLightGreyOnBlackWhateverTheBackground) {
    Screen screen;
    screen.setColours(1, 0);
    screen.setTextWidth(80);
    screen.locate(1, 80);
    screen.printText("\xDB", false);  // the solid block fills pixels 632..639 of rows 0..7
    const std::vector<std::uint32_t> frame = frameOf(screen);
    ASSERT_EQ(frame.size(), 640U * 200U);
    EXPECT_EQ(frame[639], 0xFFAAAAAAU);
    EXPECT_EQ(frame[632 + 7 * 640], 0xFFAAAAAAU);
    EXPECT_EQ(frame[631], 0xFF000000U);
    EXPECT_EQ(frame[639 + 8 * 640], 0xFF000000U);
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    std::uint32_t at(int x, int y) const {
        const std::size_t index = static_cast<std::size_t>((y * width + x) * 3);
        return (std::uint32_t{rgb[index]} << 16U) | (std::uint32_t{rgb[index + 1]} << 8U) | rgb[index + 2];
    }
};

Picture readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return picture;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb = std::move(pixels);
    return picture;
}

class PngPictures : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(path); }
    std::string path = (std::filesystem::temp_directory_path() /
                        ("display_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                           .string();
};

TEST_F(PngPictures, TheGraphicsScreenIsWrittenUnscaledInItsColours) {
    Screen screen = fourColours();
    screen.setColours(1, 0);
    screen.movePen(100, 150);
    screen.filledBoxTo(319, 199, 2);
    ASSERT_TRUE(writePng(path, screen));
    const Picture picture = readPng(path);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    EXPECT_EQ(picture.at(0, 0), 0x0000AAU);
    EXPECT_EQ(picture.at(1, 0), 0x55FF55U);
    EXPECT_EQ(picture.at(2, 0), 0xFF5555U);
    EXPECT_EQ(picture.at(3, 0), 0xFFFF55U);
    EXPECT_EQ(picture.at(319, 199), 0xFF5555U);
    EXPECT_EQ(picture.at(100, 150), 0xFF5555U);
    EXPECT_EQ(picture.at(99, 150), 0x0000AAU);
}

TEST_F(PngPictures, TheEightyColumnScreenIsSixHundredFortyPixelsWide) {
    Screen screen;
    screen.setTextWidth(80);
    screen.locate(25, 80);
    screen.putCharacter(219);  // wraps and scrolls: the block ends up in row 24
    ASSERT_TRUE(writePng(path, screen));
    const Picture picture = readPng(path);
    ASSERT_EQ(picture.width, 640);
    ASSERT_EQ(picture.height, 200);
    EXPECT_EQ(picture.at(639, 184), 0xAAAAAAU);
    EXPECT_EQ(picture.at(639, 192), 0x000000U);
}

TEST(PngWriting, AnUnwritablePathFails) {
    const Screen screen;
    EXPECT_FALSE(writePng("/nonexistent-directory/screen.png", screen));
}

}  // namespace
}  // namespace machine
