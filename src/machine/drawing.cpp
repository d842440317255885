// Drawing with the graphics pen: lines, boxes, points and images, clipped to the screen.
#include <algorithm>
#include <cstdint>

#include "machine/line_pixels.h"
#include "machine/screen.h"

namespace machine {

namespace {

// The part of [a, b] (in either order) that lies in [0, limit), as a half-open range.
struct Span {
    int begin = 0;
    int end = 0;
};

// Takes inclusive ends and gives an exclusive one. With limit 200, ends 5 and -3 give low 0 and
// high 5, so [0, 6); ends -5 and -2 give low 0 above high -2, so the empty span.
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
    // The pen goes to the requested point even when that is off the screen, so a following line
    // starts from the true end and keeps its slope.
    movePen(x, y);
    ++version_;
}

void Screen::boxTo(int x, int y, int colour) {
    const Span columns = clippedSpan(penX_, x, width());
    const Span rows = clippedSpan(penY_, y, kScreenHeight);
    // Only the coordinate that runs along an edge is clipped, which bounds the loop for far-off
    // corners. The edge's own row or column goes to setPixel unclipped, so an edge outside is not
    // pulled in to the screen's border.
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
    // Being a plot in colour 0, this also moves the pen and raises the version.
    plotPoint(x, y, 0);
}

Image Screen::captureImage(int x1, int y1, int x2, int y2) const {
    // The sides are worked out in 64 bits because the distance between two int corners can exceed
    // an int.
    const std::int64_t left = std::min(x1, x2);
    const std::int64_t top = std::min(y1, y2);
    const std::int64_t fullWidth = std::int64_t{std::max(x1, x2)} - left + 1;
    const std::int64_t fullHeight = std::int64_t{std::max(y1, y2)} - top + 1;
    Image image;
    // A rectangle larger than an image can hold keeps its top left part.
    image.width = static_cast<int>(std::min<std::int64_t>(fullWidth, kMaxImageSide));
    image.height = static_cast<int>(std::min<std::int64_t>(fullHeight, kMaxImageSide));
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const std::int64_t x = left + column;
            const std::int64_t y = top + row;
            const bool onScreen = x >= 0 && x < width() && y >= 0 && y < kScreenHeight;
            // Rows lie kMaxImageSide apart whatever the image's width, so column 2 of row 1 is at
            // kMaxImageSide + 2. Places off the screen are stored as 0 without calling pixel.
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
        // Widened before adding, since y near the top of the int range plus a row would overflow.
        const std::int64_t screenY = std::int64_t{y} + row;
        if (screenY < 0 || screenY >= kScreenHeight) {
            continue;
        }
        for (int column = 0; column < imageWidth; ++column) {
            const std::int64_t screenX = std::int64_t{x} + column;
            if (screenX < 0 || screenX >= width()) {
                continue;
            }
            // The low two bits are inverted, 0 to 3 and 1 to 2, and replace what the screen held
            // there; the pen stays where it was.
            setPixel(static_cast<int>(screenX), static_cast<int>(screenY), 3 - (image.at(column, row) & 3));
        }
    }
    ++version_;
}

}  // namespace machine
