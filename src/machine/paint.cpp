// Filling an area bounded by a border colour, spreading to the four direct neighbours only.
#include <cstddef>

#include "machine/screen.h"

namespace machine {

namespace {

// Set on a pixel while a fill runs: it has been reached, so it is never taken twice, whatever
// colour it holds. Colour numbers use only the two low bits.
constexpr std::uint8_t kReached = 0x10;

}  // namespace

void Screen::paint(int x, int y, int colour, int border) {
    const int screenWidth = width();
    if (x < 0 || x >= screenWidth || y < 0 || y >= kScreenHeight) {
        return;
    }
    const auto fill = static_cast<std::uint8_t>(colour & 3);
    const auto edge = static_cast<std::uint8_t>(border & 3);
    const auto indexOf = [](int px, int py) { return static_cast<std::size_t>(py * kMaxScreenWidth + px); };
    if (pixels_[indexOf(x, y)] == edge) {
        return;
    }
    // An explicit stack instead of recursion: a fill of the whole screen needs no call depth.
    // Every pixel enters it at most once, so it never grows beyond the screen's pixel count.
    fillStack_.clear();
    fillStack_.reserve(static_cast<std::size_t>(kMaxScreenWidth * kScreenHeight));
    const auto reach = [&](int px, int py) {
        std::uint8_t& value = pixels_[indexOf(px, py)];
        if ((value & kReached) != 0 || value == edge) {
            return;
        }
        value = static_cast<std::uint8_t>(fill | kReached);
        fillStack_.push_back(static_cast<std::uint32_t>(py * kMaxScreenWidth + px));
    };
    reach(x, y);
    while (!fillStack_.empty()) {
        const std::uint32_t at = fillStack_.back();
        fillStack_.pop_back();
        const int px = static_cast<int>(at % kMaxScreenWidth);
        const int py = static_cast<int>(at / kMaxScreenWidth);
        if (px > 0) {
            reach(px - 1, py);
        }
        if (px + 1 < screenWidth) {
            reach(px + 1, py);
        }
        if (py > 0) {
            reach(px, py - 1);
        }
        if (py + 1 < kScreenHeight) {
            reach(px, py + 1);
        }
    }
    for (std::uint8_t& value : pixels_) {
        value = static_cast<std::uint8_t>(value & 3);
    }
    ++version_;
}

}  // namespace machine
