// PNG pictures of the screen, read back with libpng: unscaled, in the colours the screen shows.
#include "hosts/files/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/screen.h"

namespace hosts::files {
namespace {

using machine::Screen;

// Colours 0..3 at (0, 0), (1, 0), (2, 0) and (3, 0).
Screen fourColours() {
    Screen screen;
    screen.setGraphicsMode();
    for (int colour = 0; colour < 4; ++colour) {
        screen.plotPoint(colour, 0, colour);
    }
    return screen;
}

// Pixels row by row from the top, three bytes each. It stays 0 by 0 when the file could not be
// read, so the size checks of the tests fail first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    std::uint32_t at(int x, int y) const {
        // There is no range check. In a 320 by 200 picture (319, 199) starts at byte 191997, the
        // last three of 192000.
        const std::size_t index = static_cast<std::size_t>((y * width + x) * 3);
        return (std::uint32_t{rgb[index]} << 16U) | (std::uint32_t{rgb[index + 1]} << 8U) | rgb[index + 2];
    }
};

Picture readPng(const std::string& path) {
    png_image image{};
    // libpng refuses the structure unless its version is set before the first call.
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return picture;
    }
    // Set between the two calls: libpng converts whatever the file holds to 8-bit RGB, and
    // PNG_IMAGE_SIZE below depends on the format.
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
    // Removing a file that was not written is no error, so this also suits a test that failed
    // early.
    void TearDown() override { std::filesystem::remove(path); }
    std::string path = (std::filesystem::temp_directory_path() /
                        ("display_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                         "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                           .string();
};

TEST_F(PngPictures, TheGraphicsScreenIsWrittenUnscaledInItsColours) {
    Screen screen = fourColours();
    // Comes after the points were plotted: the screen holds colour numbers, and colour 0 is shown
    // as the background, here blue.
    screen.setColours(1, 0);
    screen.movePen(100, 150);
    // The box runs from the pen to (319, 199), both corners included, so (99, 150) just outside
    // keeps the background.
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
    // Rows are 8 pixels high: row 24 starts at 23 × 8 = 184 and the emptied row 25 at 192. Column
    // 80 ends at x = 639.
    EXPECT_EQ(picture.at(639, 184), 0xAAAAAAU);
    EXPECT_EQ(picture.at(639, 192), 0x000000U);
}

TEST(PngWriting, AnUnwritablePathFails) {
    const Screen screen;
    EXPECT_FALSE(writePng("/nonexistent-directory/screen.png", screen));
}

}  // namespace
}  // namespace hosts::files
