// Text at the cursor: positioning, printing with wrap and scroll, and drawing the glyph of a cell.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "machine/font.h"
#include "machine/number_format.h"
#include "machine/screen.h"

namespace machine {

void Screen::locate(int row, int column) {
    cursorRow_ = std::clamp(row, 1, kTextRows);
    cursorColumn_ = std::clamp(column, 1, textColumns());
}

void Screen::printText(std::string_view text, bool lineEnd) {
    for (const char character : text) {
        putCharacter(static_cast<std::uint8_t>(character));
    }
    if (lineEnd) {
        newLine();
    }
}

void Screen::printNumber(float value, bool lineEnd) {
    printText(plainNumber(value), lineEnd);
}

void Screen::printUsing(std::string_view format, float value, bool lineEnd) {
    printText(usingField(format, value), lineEnd);
}

void Screen::putCharacter(std::uint8_t code) {
    // The cursor may stand outside a narrower grid after a change of width: bring it back first.
    locate(cursorRow_, cursorColumn_);
    cells_[static_cast<std::size_t>((cursorRow_ - 1) * kMaxTextColumns + (cursorColumn_ - 1))] = code;
    drawCell(cursorRow_, cursorColumn_);
    ++version_;
    if (cursorColumn_ == textColumns()) {
        newLine();
    } else {
        ++cursorColumn_;
    }
}

void Screen::newLine() {
    cursorColumn_ = 1;
    if (cursorRow_ >= kTextRows) {
        scrollUp();
        cursorRow_ = kTextRows;
    } else {
        ++cursorRow_;
    }
}

void Screen::drawCell(int row, int column) {
    const Glyph& glyph =
        glyphOf(cells_[static_cast<std::size_t>((row - 1) * kMaxTextColumns + (column - 1))]);
    const int left = (column - 1) * kCellSize;
    const int top = (row - 1) * kCellSize;
    for (int y = 0; y < kCellSize; ++y) {
        const unsigned bits = glyph[static_cast<std::size_t>(y)];
        for (int x = 0; x < kCellSize; ++x) {
            const bool set = (bits & (0x80U >> static_cast<unsigned>(x))) != 0;
            setPixel(left + x, top + y, set ? 3 : 0);
        }
    }
}

void Screen::scrollUp() {
    // Pixel rows and cell codes move up together; the new bottom row is blank.
    const std::size_t rowBytes = static_cast<std::size_t>(kCellSize * kMaxScreenWidth);
    const std::size_t keptBytes = pixels_.size() - rowBytes;
    std::memmove(pixels_.data(), pixels_.data() + rowBytes, keptBytes);
    std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(keptBytes), pixels_.end(), std::uint8_t{0});
    const std::size_t rowCells = kMaxTextColumns;
    std::memmove(cells_.data(), cells_.data() + rowCells, cells_.size() - rowCells);
    std::fill(cells_.end() - static_cast<std::ptrdiff_t>(rowCells), cells_.end(), std::uint8_t{32});
    ++version_;
}

}  // namespace machine
