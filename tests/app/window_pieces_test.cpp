// The window's picture layout, its opening size, its pace, its keys and its screenshot names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "hosts/sdl/keyboard_input.h"
#include "hosts/sdl/pacing.h"
#include "hosts/sdl/picture_layout.h"
#include "hosts/sdl/screenshot.h"

namespace {

using hosts::sdl::Box;
using hosts::sdl::layoutPicture;
using machine::Key;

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

using hosts::sdl::KeyboardInput;
using hosts::sdl::KeyPress;
using hosts::sdl::Shortcut;
using Which = KeyPress::Which;

std::string kindsOf(const KeyboardInput& input) {
    std::string kinds;
    for (const Key& key : input.pending) {
        switch (key.kind) {
            case Key::Kind::enter:
                kinds += '\n';
                break;
            case Key::Kind::backspace:
                kinds += '<';
                break;
            case Key::Kind::capsLock:
                kinds += '^';
                break;
            case Key::Kind::letter:
                kinds += static_cast<char>(key.shift ? key.code - 'a' + 'A' : key.code);
                break;
            case Key::Kind::character:
                kinds += static_cast<char>(key.code);
                break;
        }
    }
    return kinds;
}

TEST(KeyboardInput, ShortcutsActOnceAndTypeNothing) {
    KeyboardInput input;
    EXPECT_EQ(input.pressed({.which = Which::m, .ctrl = true}), Shortcut::mute);
    input.typed("m");
    EXPECT_EQ(input.pressed({.which = Which::m, .ctrl = true, .repeat = true}), std::nullopt);
    input.typed("m");
    EXPECT_EQ(input.pressed({.which = Which::enter, .alt = true}), Shortcut::fullscreen);
    input.typed("\r");
    EXPECT_EQ(input.pressed({.which = Which::f11}), Shortcut::fullscreen);
    EXPECT_EQ(input.pressed({.which = Which::f12}), Shortcut::screenshot);
    EXPECT_EQ(input.pending.size(), 0U);
    // The text of a plain key after a shortcut is typed again.
    EXPECT_EQ(input.pressed({.which = Which::m}), std::nullopt);
    input.typed("m");
    EXPECT_EQ(kindsOf(input), "m");
}

TEST(KeyboardInput, TextTakesTheShiftOfTheKeyThatTypedIt) {
    KeyboardInput input;
    input.pressed({.which = Which::other, .shift = true});
    input.typed("B");
    input.pressed({.which = Which::other});
    input.typed("c");
    input.pressed({.which = Which::capsLock});
    input.pressed({.which = Which::capsLock, .repeat = true});
    input.pressed({.which = Which::backspace});
    input.pressed({.which = Which::backspace, .repeat = true});
    input.pressed({.which = Which::enter});
    EXPECT_EQ(kindsOf(input), "Bc^<<\n");
}

using hosts::sdl::Pacing;
using hosts::sdl::SteadyClock;
using std::chrono::milliseconds;

TEST(Pacing, AnimationKeepsOneStepPerRefreshAndStartsAfreshAfterAPause) {
    Pacing pacing(milliseconds(16), false);
    const SteadyClock::time_point start = SteadyClock::now();
    EXPECT_EQ(pacing.untilAnimationStep(start), SteadyClock::duration::zero());
    // Steps drawn faster than the refresh wait for their turn.
    EXPECT_EQ(pacing.untilAnimationStep(start + milliseconds(2)), milliseconds(14));
    EXPECT_EQ(pacing.untilAnimationStep(start + milliseconds(17)), milliseconds(15));
    // A step that came late is not waited for, and the next one catches up.
    EXPECT_EQ(pacing.untilAnimationStep(start + milliseconds(50)), SteadyClock::duration::zero());
    EXPECT_EQ(pacing.untilAnimationStep(start + milliseconds(51)), milliseconds(13));
    // After a pause longer than a refresh the steps do not rush to make up for it.
    const SteadyClock::time_point later = start + milliseconds(5000);
    EXPECT_EQ(pacing.untilAnimationStep(later), SteadyClock::duration::zero());
    EXPECT_EQ(pacing.untilAnimationStep(later + milliseconds(1)), milliseconds(15));
}

TEST(Pacing, APictureIsDueOneRefreshAfterTheLast) {
    for (const bool vsync : {false, true}) {
        Pacing pacing(milliseconds(16), vsync);
        const SteadyClock::time_point start = SteadyClock::now();
        pacing.presented(start);
        EXPECT_EQ(pacing.untilPictureDue(start + milliseconds(6)), milliseconds(10));
        EXPECT_EQ(pacing.untilPictureDue(start + milliseconds(16)), SteadyClock::duration::zero());
        EXPECT_EQ(pacing.untilPictureDue(start + milliseconds(900)), SteadyClock::duration::zero());
    }
    // With vsync presenting waits itself; a step only waits when the display presented far too fast.
    Pacing pacing(milliseconds(16), true);
    const SteadyClock::time_point start = SteadyClock::now();
    pacing.presented(start);
    EXPECT_EQ(pacing.untilAnimationStep(start + milliseconds(3)), milliseconds(5));
    EXPECT_EQ(pacing.untilAnimationStep(start + milliseconds(8)), SteadyClock::duration::zero());
}

TEST(ScreenshotName, StampsTheTimeAndNumbersTakenNames) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 8;
    local.tm_hour = 7;
    local.tm_min = 5;
    local.tm_sec = 9;
    std::set<std::string> taken;
    const auto isTaken = [&taken](const std::filesystem::path& path) {
        return taken.contains(path.string());
    };
    EXPECT_EQ(hosts::sdl::screenshotName(local, isTaken), "shellduel-20261208-070509.png");
    taken = {"shellduel-20261208-070509.png", "shellduel-20261208-070509-2.png"};
    EXPECT_EQ(hosts::sdl::screenshotName(local, isTaken), "shellduel-20261208-070509-3.png");
}

}  // namespace
