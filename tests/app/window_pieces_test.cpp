// The window's picture layout, its opening size, its pace, its keys, its screenshot names and its
// replay speeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "hosts/pace/replay_pace.h"
#include "hosts/sdl/keyboard_input.h"
#include "hosts/sdl/overlay.h"
#include "hosts/sdl/pacing.h"
#include "hosts/sdl/picture_layout.h"
#include "hosts/sdl/scaler.h"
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
        // The largest whole scale that fits: 1280×960 on a full-HD desktop, 1280×800 with square
        // pixels; 960×720 where scale 4 is just too tall, 2560×1920 on a 4K desktop.
        SizeCase{0, false, 1920, 1050, {1280, 960}}, SizeCase{0, true, 1920, 1050, {1280, 800}},
        SizeCase{0, false, 1280, 1024, {960, 720}}, SizeCase{0, false, 1920, 1039, {960, 720}},
        SizeCase{0, false, 3840, 2160, {2560, 1920}}, SizeCase{0, false, 7680, 4320, {5120, 3840}},
        // A small laptop screen: as large as fits under the frame margin.
        SizeCase{0, false, 1366, 738, {876, 657}},
        // An unknown desktop, and a tiny one.
        SizeCase{0, false, 0, 0, {960, 720}}, SizeCase{0, false, 300, 200, {320, 240}},
        // --scale N is taken as asked where it fits.
        SizeCase{2, false, 1920, 1050, {640, 480, 2}}, SizeCase{2, true, 1920, 1050, {640, 400, 2}},
        SizeCase{4, false, 1920, 1050, {1280, 960, 4}}, SizeCase{1, false, 0, 0, {320, 240, 1}},
        SizeCase{16, false, 0, 0, {5120, 3840, 16}},
        // Where it does not, the largest whole scale that does, down to 1.
        SizeCase{5, false, 1366, 738, {640, 480, 2}}, SizeCase{16, false, 1280, 1024, {960, 720, 3}},
        SizeCase{16, true, 1280, 1024, {960, 600, 3}}, SizeCase{5, false, 1920, 1080, {1280, 960, 4}},
        SizeCase{3, false, 300, 200, {320, 240, 1}}));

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

// Keys typed faster than a few milliseconds apart come as repeats: each Enter still ends a line.
TEST(KeyboardInput, EveryEnterEndsALineAlsoWhenTakenForARepeat) {
    KeyboardInput input;
    for (const char* text : {"n", "4", "5", ",", "1"}) {
        input.pressed({.which = Which::other, .repeat = true});
        input.typed(text);
        input.pressed({.which = Which::enter, .repeat = true});
    }
    EXPECT_EQ(kindsOf(input), "n\n4\n5\n,\n1\n");
}

using hosts::sdl::Pacing;
using hosts::sdl::SteadyClock;
TEST(KeyboardInput, HelpStaysUntilTheNextKeyWhichDoesNothingElse) {
    KeyboardInput input;
    EXPECT_EQ(input.pressed({.which = Which::f1}), Shortcut::showHelp);
    // F1 held down, and Ctrl on its way to a shortcut, leave the help in view.
    EXPECT_EQ(input.pressed({.which = Which::f1, .repeat = true}), std::nullopt);
    EXPECT_EQ(input.pressed({.which = Which::modifier, .ctrl = true}), std::nullopt);
    EXPECT_EQ(input.pressed({.which = Which::q, .ctrl = true}), Shortcut::hideHelp);
    input.typed("q");
    EXPECT_EQ(input.pressed({.which = Which::f1}), Shortcut::showHelp);
    EXPECT_EQ(input.pressed({.which = Which::enter}), Shortcut::hideHelp);
    input.typed("\r");
    EXPECT_EQ(input.pending.size(), 0U);
    EXPECT_EQ(input.pressed({.which = Which::q, .ctrl = true}), Shortcut::quit);
    input.typed("\x11");
    EXPECT_EQ(input.pressed({.which = Which::q}), std::nullopt);
    input.typed("q");
    EXPECT_EQ(kindsOf(input), "q");
}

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

namespace {

using hosts::sdl::Scaler;

// A source whose pixel (x, y) has a colour of its own in every channel.
std::vector<std::uint32_t> patternSource(int width, int height) {
    std::vector<std::uint32_t> source(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            source[static_cast<std::size_t>(y * width + x)] =
                0xFF000000U | static_cast<std::uint32_t>((x * 37) % 256) << 16U |
                static_cast<std::uint32_t>((y * 53) % 256) << 8U |
                static_cast<std::uint32_t>((x + y) * 29 % 256);
        }
    }
    return source;
}

int channel(std::uint32_t colour, int shift) {
    return static_cast<int>((colour >> static_cast<unsigned>(shift)) & 0xFFU);
}

TEST(Scaler, WholeFactorsCopyEveryPixelWithoutBlending) {
    const std::vector<std::uint32_t> source = patternSource(320, 200);
    Scaler scaler;
    scaler.prepare(320, 200, 960, 600);
    const int pitch = 970;  // rows of the window may be longer than the box
    std::vector<std::uint32_t> box(static_cast<std::size_t>(pitch * 600), 0x12345678U);
    scaler.scale(source, box.data(), pitch);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < pitch; ++x) {
            const std::uint32_t expected =
                x < 960 ? source[static_cast<std::size_t>((y / 3) * 320 + x / 3)] : 0x12345678U;
            ASSERT_EQ(box[static_cast<std::size_t>(y * pitch + x)], expected) << x << "," << y;
        }
    }
}

constexpr std::uint32_t kRed = 0xFFFF0000U;
constexpr std::uint32_t kBlue = 0xFF0000FFU;

// Red and blue stripes one source pixel wide, across (rows) or down (columns).
std::vector<std::uint32_t> stripes(int width, bool rows) {
    std::vector<std::uint32_t> source(static_cast<std::size_t>(width * 200));
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < width; ++x) {
            source[static_cast<std::size_t>(y * width + x)] = ((rows ? y : x) % 2 == 0) ? kRed : kBlue;
        }
    }
    return source;
}

// Every box line is a copy of the source line under its centre, or, only where two lines meet,
// one blended line between them; each source line keeps a sharp core of whole copies.
TEST(Scaler, BlendsOnlyTheOneLineWhereTwoPixelsMeet) {
    for (const auto& [sourceWidth, boxWidth, boxHeight] :
         {std::tuple{320, 960, 720}, std::tuple{640, 960, 720}, std::tuple{320, 1440, 1080},
          std::tuple{320, 1000, 750}, std::tuple{640, 2880, 2160}, std::tuple{320, 2880, 2160}}) {
        for (const bool rows : {true, false}) {
            SCOPED_TRACE(std::to_string(sourceWidth) + " into " + std::to_string(boxWidth) + "x" +
                         std::to_string(boxHeight) + (rows ? " rows" : " columns"));
            Scaler scaler;
            scaler.prepare(sourceWidth, 200, boxWidth, boxHeight);
            std::vector<std::uint32_t> box(static_cast<std::size_t>(boxWidth * boxHeight));
            scaler.scale(stripes(sourceWidth, rows), box.data(), boxWidth);
            const int lines = rows ? boxHeight : boxWidth;
            const int sourceLines = rows ? 200 : sourceWidth;
            const int factor = (lines + sourceLines - 1) / sourceLines;
            std::vector<int> core(static_cast<std::size_t>(sourceLines), 0);
            int lastSharp = -1;  // the source line of the last unblended box line
            int blendsSince = 0;
            for (int line = 0; line < lines; ++line) {
                const std::uint32_t c = box[static_cast<std::size_t>(rows ? line * boxWidth : line)];
                // Across a line nothing changes.
                const std::uint32_t end = box[static_cast<std::size_t>(
                    rows ? line * boxWidth + boxWidth - 1 : (boxHeight - 1) * boxWidth + line)];
                ASSERT_EQ(c, end) << line;
                const int under = static_cast<int>((line + 0.5) * sourceLines / lines);
                if (c == kRed || c == kBlue) {
                    ASSERT_EQ(c, under % 2 == 0 ? kRed : kBlue) << line;
                    ASSERT_LE(blendsSince, 1) << line;
                    if (lastSharp >= 0) {
                        ASSERT_LE(under - lastSharp, 1) << line;
                    }
                    ++core[static_cast<std::size_t>(under)];
                    lastSharp = under;
                    blendsSince = 0;
                } else {
                    // A blend of red and blue, each channel on its own: no green, red and blue
                    // sharing the whole.
                    ASSERT_EQ(channel(c, 8), 0) << line;
                    ASSERT_NEAR(channel(c, 16) + channel(c, 0), 255, 1) << line;
                    ++blendsSince;
                }
            }
            for (int source = 0; source < sourceLines; ++source) {
                ASSERT_GE(core[static_cast<std::size_t>(source)], factor - 2) << "source line " << source;
            }
        }
    }
}

// After a change to some source rows, only the box rows that show them are written, and the
// picture is the same as one scaled whole.
TEST(Scaler, RescalesOnlyTheRowsOfAChange) {
    std::vector<std::uint32_t> source = patternSource(320, 200);
    Scaler scaler;
    scaler.prepare(320, 200, 960, 720);
    std::vector<std::uint32_t> box(static_cast<std::size_t>(960 * 720));
    scaler.scale(source, box.data(), 960);
    for (int x = 0; x < 320; ++x) {
        source[static_cast<std::size_t>(100 * 320 + x)] = kRed;
        source[static_cast<std::size_t>(101 * 320 + x)] = kBlue;
    }
    std::vector<std::uint32_t> partly = box;
    std::vector<std::uint32_t> marked(box.size(), 0x01020304U);
    const Scaler::Rows written = scaler.scaleRows(source, partly.data(), 960, 100, 101);
    scaler.scaleRows(source, marked.data(), 960, 100, 101);
    std::vector<std::uint32_t> whole(box.size());
    scaler.scale(source, whole.data(), 960);
    EXPECT_EQ(partly, whole);
    // Rows 100 and 101 show at box rows 360 to 367, with the blends into rows 99 and 102.
    EXPECT_LE(written.begin, 360);
    EXPECT_GE(written.begin, 358);
    EXPECT_GE(written.end, 367);
    EXPECT_LE(written.end, 369);
    for (int y = 0; y < 720; ++y) {
        const bool inside = y >= written.begin && y < written.end;
        EXPECT_EQ(marked[static_cast<std::size_t>(y * 960)] != 0x01020304U, inside) << y;
    }
}

}  // namespace

namespace {

using hosts::sdl::kCursorBlinkPhase;
using hosts::sdl::kNoteDuration;
using hosts::sdl::Overlay;
using hosts::sdl::OverlayClock;

TEST(Overlay, TheCursorBlinksAtTheAdaptersRateFromTheStartOfALine) {
    Overlay overlay;
    const OverlayClock::time_point start = OverlayClock::now();
    overlay.startBlinking(start);
    const auto phase = std::chrono::duration_cast<OverlayClock::duration>(kCursorBlinkPhase);
    // Eight frames of the adapter's sixty a second on, eight off.
    EXPECT_NEAR(std::chrono::duration<double>(kCursorBlinkPhase).count(), 8.0 / 59.94, 0.001);
    EXPECT_TRUE(overlay.cursorLit(start));
    EXPECT_TRUE(overlay.cursorLit(start + phase - std::chrono::microseconds(1)));
    EXPECT_FALSE(overlay.cursorLit(start + phase));
    EXPECT_TRUE(overlay.cursorLit(start + 2 * phase + std::chrono::milliseconds(1)));
    EXPECT_EQ(overlay.nextChange(start + std::chrono::milliseconds(10), true), start + phase);
    EXPECT_EQ(overlay.nextChange(start + phase, true), start + 2 * phase);
    // Without a cursor and a note nothing changes of itself.
    EXPECT_EQ(overlay.nextChange(start, false), OverlayClock::time_point::max());
    overlay.note("SOUND OFF", start);
    EXPECT_EQ(overlay.nextChange(start, false), start + kNoteDuration);
    EXPECT_TRUE(overlay.noteShown(start + kNoteDuration - std::chrono::milliseconds(1)));
    EXPECT_FALSE(overlay.noteShown(start + kNoteDuration));
    EXPECT_EQ(overlay.nextChange(start + kNoteDuration, false), OverlayClock::time_point::max());
}

TEST(Overlay, DrawsTheCursorInItsCellsLowestLinesAndNotesOnTheirBand) {
    constexpr std::uint32_t kPaper = 0xFF0000AAU;
    constexpr std::uint32_t kInk = 0xFFFFFFFFU;
    Overlay overlay;
    const OverlayClock::time_point start = OverlayClock::now();
    overlay.startBlinking(start);
    std::vector<std::uint32_t> frame(320 * 200, kPaper);
    const hosts::sdl::CursorSpot spot{3, 5, kInk};
    overlay.draw(frame, 320, &spot, start, 4);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool cursor = x >= 32 && x < 40 && y >= 22 && y < 24;
            ASSERT_EQ(frame[static_cast<std::size_t>(y * 320 + x)], cursor ? kInk : kPaper) << x << "," << y;
        }
    }
    // Dark half of the blink: nothing drawn.
    std::vector<std::uint32_t> dark(320 * 200, kPaper);
    overlay.draw(dark, 320, &spot,
                 start + std::chrono::duration_cast<OverlayClock::duration>(kCursorBlinkPhase), 4);
    EXPECT_EQ(dark, std::vector<std::uint32_t>(320 * 200, kPaper));
    // A note stands on a light grey band in the row given, centred, a cell wider than its text each
    // side.
    overlay.note("SOUND OFF", start);
    EXPECT_EQ(overlay.noteLineCount(320), 1);
    std::vector<std::uint32_t> noted(320 * 200, kPaper);
    overlay.draw(noted, 320, nullptr, start, 5);
    int left = 320;
    int right = -1;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::uint32_t c = noted[static_cast<std::size_t>(y * 320 + x)];
            if (c != kPaper) {
                ASSERT_TRUE(y >= 32 && y < 40) << x << "," << y;
                ASSERT_TRUE(c == 0xFFAAAAAAU || c == 0xFF000000U);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_EQ(right - left + 1, (9 + 2) * 8);
    EXPECT_LE(std::abs(left - (320 - 1 - right)), 8);  // centred to within a cell

    // A note longer than a row takes two, on one band, and shows whole.
    overlay.note("WINDOW: F11 OR ALT+ENTER FOR FULLSCREEN", start);
    EXPECT_EQ(overlay.noteLineCount(320), 2);
    EXPECT_EQ(overlay.noteLineCount(640), 1);
    std::vector<std::uint32_t> twoLines(320 * 200, kPaper);
    overlay.draw(twoLines, 320, nullptr, start, 4);
    for (int y = 0; y < 200; ++y) {
        const bool banded = twoLines[static_cast<std::size_t>(y * 320 + 160)] != kPaper;
        EXPECT_EQ(banded, y >= 24 && y < 40) << y;
    }
}

TEST(Overlay, ANoteIsBrokenAtSpacesAndKeepsEveryCharacter) {
    using hosts::sdl::noteLines;
    using Lines = std::vector<std::string>;
    EXPECT_EQ(noteLines("SOUND OFF (CTRL+M)", 38), Lines{"SOUND OFF (CTRL+M)"});
    EXPECT_EQ(noteLines("WINDOW: F11 OR ALT+ENTER FOR FULLSCREEN", 38),
              (Lines{"WINDOW: F11 OR ALT+ENTER FOR", "FULLSCREEN"}));
    EXPECT_EQ(noteLines("CANNOT SAVE shellduel-20270104-041300-12.png", 38),
              (Lines{"CANNOT SAVE", "shellduel-20270104-041300-12.png"}));
    // Exactly a line: one line; a word longer than a line is broken where the line ends.
    EXPECT_EQ(noteLines(std::string(38, 'X'), 38), Lines{std::string(38, 'X')});
    EXPECT_EQ(noteLines("SAVED " + std::string(40, 'a'), 38), (Lines{"SAVED", std::string(38, 'a'), "aa"}));
    EXPECT_EQ(noteLines("", 38), Lines{""});
}

TEST(Overlay, ANoteStandsWhereTheScreenPrintedNothing) {
    using hosts::sdl::quietRow;
    machine::Screen screen;
    screen.setGraphicsMode();
    // The battle's panel takes rows 1 to 3: a note goes below it, into the sky.
    screen.locate(1, 2);
    screen.printText("ANGLE,SPEED MEN", true);
    screen.locate(3, 3);
    screen.printText("45,100", false);
    EXPECT_EQ(quietRow(screen, 1), 4);
    EXPECT_EQ(quietRow(screen, 2), 4);
    // Text further down pushes it below that text.
    screen.locate(5, 1);
    screen.printText("LEVEL OF DIFFICULTY", true);
    EXPECT_EQ(quietRow(screen, 1), 4);
    EXPECT_EQ(quietRow(screen, 2), 6);
    // A screen full of text from the top to row 22, as the instructions are: the rows below.
    screen.setTextWidth(40);
    screen.clearScreen();
    for (int row = 1; row <= 22; ++row) {
        screen.locate(row, 1);
        screen.printText("INSTRUCTIONS", false);
    }
    EXPECT_EQ(quietRow(screen, 2), 23);
    // No quiet rows at all: the lowest.
    for (int row = 23; row <= 25; ++row) {
        screen.locate(row, 1);
        screen.printText("X", false);
    }
    EXPECT_EQ(quietRow(screen, 2), 24);
}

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

namespace {

struct ShownCase {
    int outputWidth;
    int outputHeight;
    bool squarePixels;
    int width;
    int height;
};

TEST(ShownPicture, TheScreenAsTheWindowShowsItInItsShapeWithoutTheBars) {
    machine::Screen screen;
    screen.setGraphicsMode();
    screen.setColours(1, 1);
    // One white pixel at the top left and a cyan one at the bottom right of the blue screen.
    screen.plotPoint(0, 0, 3);
    screen.plotPoint(machine::kGraphicsWidth - 1, machine::kScreenHeight - 1, 1);
    const std::uint32_t blue = 0xFF0000AAU;
    const std::uint32_t white = 0xFFFFFFFFU;
    const std::uint32_t cyan = 0xFF55FFFFU;
    for (const ShownCase& c : {
             ShownCase{960, 720, false, 960, 720},     // the window at scale 3
             ShownCase{1280, 1024, false, 1280, 960},  // fullscreen: the bars are left out
             ShownCase{1600, 1200, false, 1600, 1200},
             ShownCase{960, 720, true, 960, 600},  // square pixels: 8:5
             ShownCase{100, 80, false, 320, 240},  // a tiny window saves the smallest that shows
         }) {
        const hosts::sdl::ShownPicture shown =
            hosts::sdl::shownPicture(screen, c.outputWidth, c.outputHeight, c.squarePixels);
        ASSERT_EQ(shown.width, c.width) << c.outputWidth << "x" << c.outputHeight;
        ASSERT_EQ(shown.height, c.height) << c.outputWidth << "x" << c.outputHeight;
        ASSERT_EQ(shown.pixels.size(), static_cast<std::size_t>(c.width * c.height));
        const auto at = [&shown](int x, int y) {
            return shown.pixels[static_cast<std::size_t>(y * shown.width + x)];
        };
        // Every screen pixel is a whole block of picture pixels at least this large, the corners
        // included: no bar, no offset.
        const int across = c.width / machine::kGraphicsWidth;
        const int down = c.height / machine::kScreenHeight;
        for (int y = 0; y < down; ++y) {
            for (int x = 0; x < across; ++x) {
                EXPECT_EQ(at(x, y), white) << x << "," << y;
                EXPECT_EQ(at(c.width - 1 - x, c.height - 1 - y), cyan) << x << "," << y;
            }
        }
        EXPECT_EQ(at(c.width / 2, c.height / 2), blue);
        EXPECT_EQ(at(c.width - 1, 0), blue);
        EXPECT_EQ(at(0, c.height - 1), blue);
    }
    // The 80-column text screen fills the same frame.
    screen.setTextWidth(80);
    const hosts::sdl::ShownPicture text = hosts::sdl::shownPicture(screen, 960, 720, false);
    EXPECT_EQ(text.width, 960);
    EXPECT_EQ(text.height, 720);
}

// From ×1, + goes up to ×8 and stays there; - goes down to ×1/2 and stays there. Faster, only
// every so many animation steps are shown; slower, each is shown for more pictures.
TEST(ReplayPace, SpeedsFromHalfToEightTimes) {
    struct Step {
        bool faster;
        double speed;
        int stepsPerPicture;
        int picturesPerStep;
        const char* note;
    };
    const Step steps[] = {
        {true, 2.0, 2, 1, "REPLAY X2  SPACE PAUSES  + - SPEED"},
        {true, 4.0, 4, 1, "REPLAY X4  SPACE PAUSES  + - SPEED"},
        {true, 8.0, 8, 1, "REPLAY X8  SPACE PAUSES  + - SPEED"},
        {true, 8.0, 8, 1, "REPLAY X8  SPACE PAUSES  + - SPEED"},
        {false, 4.0, 4, 1, "REPLAY X4  SPACE PAUSES  + - SPEED"},
        {false, 2.0, 2, 1, "REPLAY X2  SPACE PAUSES  + - SPEED"},
        {false, 1.0, 1, 1, "REPLAY X1  SPACE PAUSES  + - SPEED"},
        {false, 0.5, 1, 2, "REPLAY X1/2  SPACE PAUSES  + - SPEED"},
        {false, 0.5, 1, 2, "REPLAY X1/2  SPACE PAUSES  + - SPEED"},
    };
    hosts::pace::ReplayPace pace;
    EXPECT_EQ(pace.speed(), 1.0);
    for (const Step& step : steps) {
        if (step.faster) {
            pace.faster();
        } else {
            pace.slower();
        }
        EXPECT_EQ(pace.speed(), step.speed) << step.note;
        EXPECT_EQ(pace.stepsPerPicture(), step.stepsPerPicture) << step.note;
        EXPECT_EQ(pace.picturesPerStep(), step.picturesPerStep) << step.note;
        EXPECT_EQ(pace.state(), step.note);
    }
    pace.paused = true;
    EXPECT_EQ(pace.state(), "REPLAY PAUSED  SPACE GOES ON");
}

}  // namespace
