// Where the emulated screen stands in the window, and the size the window opens at.
#include "hosts/sdl/picture_layout.h"

#include <algorithm>

#include "machine/screen.h"

namespace hosts::sdl {
namespace {

// The frame's shape as width : height.
struct Shape {
    int across;
    int down;
};

// For 200 lines, 8:5 means 320 across with square pixels; 4:3 shows the same picture as 320 × 240,
// each pixel 1.2 times as tall as wide.
Shape frameShape(bool squarePixels) {
    return squarePixels ? Shape{8, 5} : Shape{4, 3};
}

// Rounds up, for a of zero or more and b above zero: 961 / 320 gives 4.
int ceilDiv(int a, int b) {
    return (a + b - 1) / b;
}

constexpr int kDefaultWidth = 960;
constexpr int kMinimumWidth = 320;
constexpr int kFrameMargin = 80;  // title bar and borders of the desktop's window frame
constexpr int kLargestScale = 16;

}  // namespace

PictureLayout layoutPicture(int outputWidth, int outputHeight, int screenWidth, bool squarePixels) {
    PictureLayout layout;
    if (outputWidth <= 0 || outputHeight <= 0 || screenWidth <= 0) {
        return layout;
    }
    const Shape shape = frameShape(squarePixels);
    Box& box = layout.box;
    // Compares the two shapes by cross-multiplying, which avoids fractions. An output of 1920 ×
    // 1080 at 4:3 has 5760 > 4320, so the height decides: the box is 1440 × 1080 with 240 pixels
    // free on each side.
    if (outputWidth * shape.down <= outputHeight * shape.across) {
        box.width = outputWidth;
        box.height = outputWidth * shape.down / shape.across;
    } else {
        box.height = outputHeight;
        box.width = outputHeight * shape.across / shape.down;
    }
    box.x = (outputWidth - box.width) / 2;
    box.y = (outputHeight - box.height) / 2;
    // Whole factors rounded up, so the enlarged screen is at least as big as the box: 1440 over
    // 320 gives 5, 1080 over 200 gives 6. A box side that came out as 0 still gets 1.
    layout.scaleX = std::max(1, ceilDiv(box.width, screenWidth));
    layout.scaleY = std::max(1, ceilDiv(box.height, machine::kScreenHeight));
    return layout;
}

WindowSize initialWindowSize(int scale, bool squarePixels, int desktopWidth, int desktopHeight) {
    const Shape shape = frameShape(squarePixels);
    const bool desktopKnown = desktopWidth > 0 && desktopHeight > 0;
    const int roomAcross = desktopWidth - kFrameMargin;
    const int roomDown = desktopHeight - kFrameMargin;
    const int down = machine::kGraphicsWidth * shape.down / shape.across;
    if (scale > 0) {
        if (desktopKnown) {
            while (scale > 1 && (scale * machine::kGraphicsWidth > roomAcross || scale * down > roomDown)) {
                --scale;
            }
        }
        return {scale * machine::kGraphicsWidth, scale * down, scale};
    }
    if (!desktopKnown) {
        return {kDefaultWidth, kDefaultWidth * shape.down / shape.across, 0};
    }
    // The largest whole scale that fits, where it is at least the default width.
    int whole = kLargestScale;
    while (whole > 0 && (whole * machine::kGraphicsWidth > roomAcross || whole * down > roomDown)) {
        --whole;
    }
    if (whole * machine::kGraphicsWidth >= kDefaultWidth) {
        return {whole * machine::kGraphicsWidth, whole * down, 0};
    }
    int width = std::min({kDefaultWidth, roomAcross, roomDown * shape.across / shape.down});
    // Keep the width a multiple of the shape so the height comes out whole.
    width = std::max(kMinimumWidth, width / shape.across * shape.across);
    return {width, width * shape.down / shape.across, 0};
}

int scaleOfWindowSize(int width, int height, bool squarePixels) {
    const Shape shape = frameShape(squarePixels);
    const int unitWidth = machine::kGraphicsWidth;
    const int unitHeight = machine::kGraphicsWidth * shape.down / shape.across;
    // Rounds to the nearest scale, halves upwards: 2.5 units give 3. The smaller of the two
    // directions then counts, so a wide, low window is judged by its height.
    const int across = (2 * width + unitWidth) / (2 * unitWidth);
    const int down = (2 * height + unitHeight) / (2 * unitHeight);
    return std::clamp(std::min(across, down), 1, kLargestScale);
}

}  // namespace hosts::sdl
