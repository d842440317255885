// Drawing with the graphics pen: lines, boxes, points and images, clipped to the screen.
#include <algorithm>
#include <cstdint>

#include "machine/screen.h"

namespace machine {

namespace {

// Products of two coordinate differences of the whole int range need more than 64 bits.
__extension__ using Wide = __int128;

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
        return static_cast<std::int64_t>((Wide{2} * step * minorLength + majorLength) /
                                         (Wide{2} * majorLength));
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

// The part of [a, b] (in either order) that lies in [0, limit), as a half-open range.
struct Span {
    int begin = 0;
    int end = 0;
};

Span clippedSpan(int a, int b, int limit) {
    const int low = std::max(std::min(a, b), 0);
    const int high = std::min(std::max(a, b), limit - 1);
    return low > high ? Span{} : Span{low, high + 1};
}

}  // namespace

void Screen::movePen(int x, int y) {
    penX_ = x;
    penY_ = y;
}

void Screen::lineTo(int x, int y, int colour) {
    forEachLinePixel(penX_, penY_, x, y, width(), kScreenHeight,
                     [&](int px, int py) { setPixel(px, py, colour); });
    movePen(x, y);
    ++version_;
}

void Screen::boxTo(int x, int y, int colour) {
    const Span columns = clippedSpan(penX_, x, width());
    const Span rows = clippedSpan(penY_, y, kScreenHeight);
    for (const int edgeY : {penY_, y}) {
        for (int column = columns.begin; column < columns.end; ++column) {
            setPixel(column, edgeY, colour);
        }
    }
    for (const int edgeX : {penX_, x}) {
        for (int row = rows.begin; row < rows.end; ++row) {
            setPixel(edgeX, row, colour);
        }
    }
    movePen(x, y);
    ++version_;
}

void Screen::filledBoxTo(int x, int y, int colour) {
    const Span columns = clippedSpan(penX_, x, width());
    const Span rows = clippedSpan(penY_, y, kScreenHeight);
    for (int row = rows.begin; row < rows.end; ++row) {
        for (int column = columns.begin; column < columns.end; ++column) {
            setPixel(column, row, colour);
        }
    }
    movePen(x, y);
    ++version_;
}

void Screen::plotPoint(int x, int y, int colour) {
    setPixel(x, y, colour);
    movePen(x, y);
    ++version_;
}

void Screen::erasePoint(int x, int y) {
    plotPoint(x, y, 0);
}

Image Screen::captureImage(int x1, int y1, int x2, int y2) const {
    const std::int64_t left = std::min(x1, x2);
    const std::int64_t top = std::min(y1, y2);
    const std::int64_t fullWidth = std::int64_t{std::max(x1, x2)} - left + 1;
    const std::int64_t fullHeight = std::int64_t{std::max(y1, y2)} - top + 1;
    Image image;
    image.width = static_cast<int>(std::min<std::int64_t>(fullWidth, kMaxImageSide));
    image.height = static_cast<int>(std::min<std::int64_t>(fullHeight, kMaxImageSide));
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const std::int64_t x = left + column;
            const std::int64_t y = top + row;
            const bool onScreen = x >= 0 && x < width() && y >= 0 && y < kScreenHeight;
            image.pixels[static_cast<std::size_t>(row * kMaxImageSide + column)] =
                onScreen ? static_cast<std::uint8_t>(pixel(static_cast<int>(x), static_cast<int>(y))) : 0;
        }
    }
    return image;
}

void Screen::putImageInverted(int x, int y, const Image& image) {
    const int imageWidth = std::clamp(image.width, 0, kMaxImageSide);
    const int imageHeight = std::clamp(image.height, 0, kMaxImageSide);
    for (int row = 0; row < imageHeight; ++row) {
        const std::int64_t screenY = std::int64_t{y} + row;
        if (screenY < 0 || screenY >= kScreenHeight) {
            continue;
        }
        for (int column = 0; column < imageWidth; ++column) {
            const std::int64_t screenX = std::int64_t{x} + column;
            if (screenX < 0 || screenX >= width()) {
                continue;
            }
            setPixel(static_cast<int>(screenX), static_cast<int>(screenY), 3 - (image.at(column, row) & 3));
        }
    }
    ++version_;
}

}  // namespace machine
