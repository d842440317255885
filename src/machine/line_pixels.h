// The pixels of a straight line on the screen, as the pen draws them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace machine {

// Products of two coordinate differences of the whole int range need more than 64 bits.
__extension__ using LineProduct = __int128;

// Calls plot(x, y) for every pixel of the line from (x0, y0) to (x1, y1) that lies inside
// width × height, both end points included. Along the longer axis each step moves one pixel; the
// shorter axis follows the exact line, rounded with halves going forward (Bresenham's choice).
// Only the steps that land on the screen are visited, so a line of any length costs at most one
// step per screen column or row.
template <typename Plot>
void forEachLinePixel(int x0, int y0, int x1, int y1, int width, int height, Plot plot) {
    const std::int64_t dx = std::int64_t{x1} - x0;
    const std::int64_t dy = std::int64_t{y1} - y0;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const std::int64_t majorStart = xMajor ? x0 : y0;
    const std::int64_t minorStart = xMajor ? y0 : x0;
    const std::int64_t majorDelta = xMajor ? dx : dy;
    const std::int64_t minorDelta = xMajor ? dy : dx;
    const std::int64_t majorStep = majorDelta < 0 ? -1 : 1;
    const std::int64_t minorStep = minorDelta < 0 ? -1 : 1;
    const std::int64_t majorLength = majorDelta < 0 ? -majorDelta : majorDelta;
    const std::int64_t minorLength = minorDelta < 0 ? -minorDelta : minorDelta;
    const std::int64_t majorLimit = xMajor ? width : height;
    const std::int64_t minorLimit = xMajor ? height : width;

    const auto put = [&](std::int64_t major, std::int64_t minor) {
        if (xMajor) {
            plot(static_cast<int>(major), static_cast<int>(minor));
        } else {
            plot(static_cast<int>(minor), static_cast<int>(major));
        }
    };
    if (majorLength == 0) {
        if (majorStart >= 0 && majorStart < majorLimit && minorStart >= 0 && minorStart < minorLimit) {
            put(majorStart, minorStart);
        }
        return;
    }
    // How far the shorter axis has moved after `step` steps: never decreasing in `step`.
    const auto minorOffset = [&](std::int64_t step) {
        return static_cast<std::int64_t>((LineProduct{2} * step * minorLength + majorLength) /
                                         (LineProduct{2} * majorLength));
    };

    // Steps whose longer-axis coordinate is on the screen.
    std::int64_t first = 0;
    std::int64_t last = majorLength;
    if (majorStep > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, majorLimit - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (majorLimit - 1));
        last = std::min(last, majorStart);
    }
    if (first > last) {
        return;
    }
    // Offsets along the shorter axis that are on the screen.
    const std::int64_t lowOffset = minorStep > 0 ? -minorStart : minorStart - (minorLimit - 1);
    const std::int64_t highOffset = minorStep > 0 ? minorLimit - 1 - minorStart : minorStart;
    // The first step at or above lowOffset, and the last step at or below highOffset.
    std::int64_t low = first;
    std::int64_t high = last + 1;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (minorOffset(middle) >= lowOffset) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    first = low;
    low = first - 1;
    high = last;
    while (low < high) {
        const std::int64_t middle = high - (high - low) / 2;
        if (minorOffset(middle) <= highOffset) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    last = low;
    for (std::int64_t step = first; step <= last; ++step) {
        put(majorStart + majorStep * step, minorStart + minorStep * minorOffset(step));
    }
}

}  // namespace machine
