// The emulated display: modes, colours, clearing and what the screen holds.
#include "machine/screen.h"

#include <algorithm>
#include <cstddef>

namespace machine {

namespace {

// Indexed by colour number: bit 0 adds blue, bit 1 green and bit 2 red at 0xAA, and bit 3 adds
// 0x55 to all three channels. Entry 6 breaks the pattern with its green halved, giving brown.
constexpr std::array<Rgb, 16> kCgaColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

constexpr std::uint8_t kBlankCode = 32;

}  // namespace

// The mask keeps any index inside the table: 16 wraps to 0 and -1 to 15.
Rgb cgaColour(int index) {
    return kCgaColours[static_cast<std::size_t>(index & 15)];
}

Screen::Screen() {
    clearScreen();
}

void Screen::setTextWidth(int columns) {
    mode_ = columns == 80 ? ScreenMode::text80 : ScreenMode::text40;
    clearScreen();
}

void Screen::setGraphicsMode() {
    mode_ = ScreenMode::graphics;
    clearScreen();
}

void Screen::setColours(int background, int palette) {
    // Deliberate: only the low four bits of the background reach the adapter, so any whole number
    // (a wild answer included) picks one of the sixteen colours instead of failing.
    background_ = background & 15;
    palette_ = palette == 0 ? 0 : 1;
    // New colours alter the picture without touching a pixel, so only the version tells a backend
    // to present again.
    ++version_;
}

// Wipes the full 640-pixel buffer whatever the mode, so a later switch to 80 columns uncovers
// nothing stale. Colours and pen position stay as they were.
void Screen::clearScreen() {
    pixels_.fill(0);
    cells_.fill(kBlankCode);
    cursorRow_ = 1;
    cursorColumn_ = 1;
    ++version_;
}

int Screen::width() const {
    return mode_ == ScreenMode::text80 ? kMaxScreenWidth : kGraphicsWidth;
}

int Screen::textColumns() const {
    return mode_ == ScreenMode::text80 ? kMaxTextColumns : kMaxTextColumns / 2;
}

int Screen::pixel(int x, int y) const {
    if (x < 0 || x >= width() || y < 0 || y >= kScreenHeight) {
        return -1;
    }
    return pixels_[static_cast<std::size_t>(y * kMaxScreenWidth + x)] & 3;
}

std::span<const std::uint8_t> Screen::pixelRow(int y) const {
    const int row = y < 0 ? 0 : (y >= kScreenHeight ? kScreenHeight - 1 : y);
    // Rows lie 640 apart even on a 320-wide screen, so row 2 starts at 1280. The span views the
    // live buffer and must not outlive the screen.
    return {pixels_.data() + static_cast<std::size_t>(row * kMaxScreenWidth),
            static_cast<std::size_t>(width())};
}

std::uint8_t Screen::characterAt(int row, int column) const {
    if (row < 1 || row > kTextRows || column < 1 || column > textColumns()) {
        return kBlankCode;
    }
    // The stride is 80 in both text widths: row 2, column 3 is cell 82.
    return cells_[static_cast<std::size_t>((row - 1) * kMaxTextColumns + (column - 1))];
}

std::array<Rgb, 4> Screen::colours() const {
    if (mode_ != ScreenMode::graphics) {
        // The text screens know only the foreground: every colour but 0 shows light grey.
        const Rgb grey = cgaColour(7);
        return {cgaColour(0), grey, grey, grey};
    }
    if (palette_ == 0) {
        return {cgaColour(background_), cgaColour(10), cgaColour(12), cgaColour(14)};
    }
    return {cgaColour(background_), cgaColour(11), cgaColour(13), cgaColour(15)};
}

// Leaves the version alone, so callers must raise it once their drawing is done.
void Screen::setPixel(int x, int y, int colour) {
    if (x < 0 || x >= width() || y < 0 || y >= kScreenHeight) {
        return;
    }
    pixels_[static_cast<std::size_t>(y * kMaxScreenWidth + x)] = static_cast<std::uint8_t>(colour & 3);
}

}  // namespace machine
