// The emulated display: text screens of 40 or 80 columns and the 320×200 four-colour screen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "machine/image.h"

namespace machine {

enum class ScreenMode { text40, text80, graphics };

inline constexpr int kScreenHeight = 200;
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kMaxScreenWidth = 640;  // the 80-column text screen
inline constexpr int kTextRows = 25;
inline constexpr int kMaxTextColumns = 80;
inline constexpr int kCellSize = 8;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The 16 colours of a colour graphics adapter.
Rgb cgaColour(int index);

// Every screen is a grid of 8×8 character cells over a frame of colour numbers 0..3. The text
// screens show colour 3 as light grey on black; the graphics screen shows colour 0 as the chosen
// background and 1..3 from the chosen palette. Rows and columns of text count from 1; pixels from
// (0, 0) at the top left. Every point off the screen is skipped silently.
class Screen {
public:
    Screen();  // the 40-column text screen, cleared

    // Modes and colours.
    void setTextWidth(int columns);  // 40 or 80; any other width gives 40
    void setGraphicsMode();          // 320×200, cleared, cursor at row 1, column 1
    // Background colour number (only its low four bits count, as on the adapter) and palette 0
    // (green, red, brown) or 1 (cyan, magenta, white, high intensity); any other palette gives 1.
    void setColours(int background, int palette);
    void clearScreen();  // every pixel and cell to the background, cursor to row 1, column 1

    // Text at the cursor. Bytes are codes of the PC character set. Printing wraps at the last
    // column and scrolls the whole screen up one text row when a line end or a wrap passes the
    // bottom row. On the graphics screen a character's glyph is drawn in colour 3 over colour 0.
    void locate(int row, int column);  // clamped into the grid
    void printText(std::string_view text, bool lineEnd);
    void printNumber(float value, bool lineEnd);  // the plain number format
    // n "#" signs: the value rounded to a whole number, right-aligned in n characters.
    void printUsing(std::string_view format, float value, bool lineEnd);
    void putCharacter(std::uint8_t code);  // at the cursor, which moves on one column
    void newLine();                        // to column 1 of the next row, scrolling past the bottom
    // Whether the cursor shows, blinking, in its cell: while a line is typed. A backend draws it
    // over the picture; the pixels never hold it.
    void showCursor(bool shown) { cursorShown_ = shown; }

    // Drawing with the graphics pen. Colour 3 where none is given.
    void movePen(int x, int y);
    void lineTo(int x, int y, int colour = 3);
    void boxTo(int x, int y, int colour = 3);
    void filledBoxTo(int x, int y, int colour = 3);
    void plotPoint(int x, int y, int colour = 3);
    void erasePoint(int x, int y);  // colour 0
    // From (x, y) over every pixel not of the border colour, to the four direct neighbours only.
    void paint(int x, int y, int colour, int border);
    Image captureImage(int x1, int y1, int x2, int y2) const;
    void putImageInverted(int x, int y, const Image& image);  // colour c written as 3 − c

    // What the screen shows.
    ScreenMode mode() const { return mode_; }
    int width() const;              // 320, or 640 for the 80-column text screen
    int textColumns() const;        // 40 or 80
    int pixel(int x, int y) const;  // colour number, or -1 off the screen
    // The width() colour numbers of row y (0..199), for turning a whole frame into colours fast.
    std::span<const std::uint8_t> pixelRow(int y) const;
    std::uint8_t characterAt(int row, int column) const;  // code last put in the cell; 32 if none
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    bool cursorShown() const { return cursorShown_; }
    int penX() const { return penX_; }
    int penY() const { return penY_; }
    std::array<Rgb, 4> colours() const;  // how colour numbers 0..3 show in the current mode
    // Grows with every change of what the screen shows, so a backend knows when to present.
    std::uint64_t version() const { return version_; }

private:
    void setPixel(int x, int y, int colour);
    void drawCell(int row, int column);
    void scrollUp();

    ScreenMode mode_ = ScreenMode::text40;
    int background_ = 0;
    int palette_ = 1;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorShown_ = false;
    int penX_ = 0;
    int penY_ = 0;
    std::uint64_t version_ = 0;
    std::array<std::uint8_t, kMaxScreenWidth * kScreenHeight> pixels_{};
    std::array<std::uint8_t, kMaxTextColumns * kTextRows> cells_{};
    std::vector<std::uint32_t> fillStack_;  // pixels a fill has reached and not yet spread from
};

}  // namespace machine
