// What the window draws over the screen's picture: the typing cursor, short notes, the key help.
#include "hosts/sdl/overlay.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "machine/font.h"
#include "machine/screen.h"

namespace hosts::sdl {
namespace {

// Draws directly into a frame of 32-bit pixels, addressing it by 8×8 text cells counted from 1.
// The caller sets the state with note, showHelp and startBlinking, and passes the current time to
// each query, so nothing here reads a clock. To place a note, noteLineCount gives the rows it
// needs, quietRow can find free rows for that many lines, and draw takes the row chosen. An
// expired note keeps its text and is hidden by the time comparison alone.
constexpr std::uint32_t kNoteInk = 0xFF000000U;    // black
constexpr std::uint32_t kNotePaper = 0xFFAAAAAAU;  // on light grey, unlike anything the game prints
constexpr int kCell = machine::kCellSize;
// The adapter's cursor is the cell's two lowest lines.
constexpr int kCursorFirstLine = 6;

constexpr std::array<std::string_view, 12> kKeyHelp{
    "HOW TO PLAY",
    "TYPE THE ANGLE, A COMMA, THE SPEED",
    "AND ENTER, FOR EXAMPLE 45,100",
    "",
    "KEYS OF THE WINDOW",
    "",
    "F11, ALT+ENTER  FULLSCREEN ON/OFF",
    "F12             SAVE A PICTURE",
    "CTRL+M          SOUND OFF/ON",
    "CTRL+Q          END THE GAME",
    "F1              THESE KEYS",
    "ANY KEY HIDES THEM",
};

void fillCell(std::span<std::uint32_t> frame, int width, int row, int column, std::uint32_t colour,
              int firstLine) {
    for (int y = firstLine; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            const int px = (column - 1) * kCell + x;
            const int py = (row - 1) * kCell + y;
            if (px >= 0 && px < width && py >= 0 && py < machine::kScreenHeight) {
                frame[static_cast<std::size_t>(py * width + px)] = colour;
            }
        }
    }
}

// Paints paper as well as ink, so the cell hides the picture beneath it. Only the right and bottom
// edges are clipped: row and column must be at least 1. The glyph's top bit is its leftmost pixel.
void drawCharacter(std::span<std::uint32_t> frame, int width, int row, int column, std::uint8_t code) {
    const machine::Glyph& glyph = machine::glyphOf(code);
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            const int px = (column - 1) * kCell + x;
            const int py = (row - 1) * kCell + y;
            if (px < width && py < machine::kScreenHeight) {
                const bool lit =
                    (glyph[static_cast<std::size_t>(y)] & (0x80U >> static_cast<unsigned>(x))) != 0;
                frame[static_cast<std::size_t>(py * width + px)] = lit ? kNoteInk : kNotePaper;
            }
        }
    }
}

// Text on a grey band one cell wider on each side, starting at the column given.
void drawLine(std::span<std::uint32_t> frame, int width, int row, int column, std::string_view text,
              int bandLength) {
    for (int i = 0; i < bandLength + 2; ++i) {
        // For the left margin, i = 0, this wraps to a huge index, which the i >= 1 test below
        // keeps from being used. With column 10, band 5 and the text ABC, cells 9 to 15 are
        // painted and the letters stand in 10 to 12.
        const std::size_t at = static_cast<std::size_t>(i - 1);
        const std::uint8_t code =
            i >= 1 && at < text.size() ? static_cast<std::uint8_t>(text[at]) : std::uint8_t{' '};
        drawCharacter(frame, width, row, column - 1 + i, code);
    }
}

// The rows under the battle's panel, which takes the top three.
constexpr int kFirstQuietRow = 4;

}  // namespace

std::span<const std::string_view> keyHelpLines() {
    return kKeyHelp;
}

std::vector<std::string> noteLines(std::string_view text, int room) {
    std::vector<std::string> lines;
    // At least 1, so that every pass of the loop removes something and it ends.
    const std::size_t width = static_cast<std::size_t>(std::max(1, room));
    while (text.size() > width) {
        // The last space that leaves the line no longer than the room; a word longer than a
        // whole line is broken where the line ends.
        const std::size_t space = text.substr(0, width + 1).find_last_of(' ');
        // One character past the room was searched, so a word ending exactly at the limit stays
        // whole: with room 8, "SAVED AS SHOT" breaks at index 8 into "SAVED AS" and "SHOT". A
        // space at index 0 is no use as a break, since it would give an empty line.
        const std::size_t end = space == std::string_view::npos || space == 0 ? width : space;
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
        // Drops the spaces at the break; if nothing else is left, the search returns npos and the
        // minimum clears the text.
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    }
    // An empty text still yields one empty line, so callers get at least one.
    if (!text.empty() || lines.empty()) {
        lines.emplace_back(text);
    }
    return lines;
}

int quietRow(const machine::Screen& screen, int lines) {
    const auto blank = [&screen](int row) {
        for (int column = 1; column <= screen.textColumns(); ++column) {
            if (screen.characterAt(row, column) != ' ') {
                return false;
            }
        }
        return true;
    };
    // The last row where the whole block fits, which also keeps the scan below from reading past
    // the last text row. With 25 rows and 2 lines it is 24.
    const int lowest = machine::kTextRows - lines + 1;
    for (int row = kFirstQuietRow; row <= lowest; ++row) {
        int quiet = 0;
        while (quiet < lines && blank(row + quiet)) {
            ++quiet;
        }
        if (quiet == lines) {
            return row;
        }
    }
    return std::max(1, lowest);
}

// The room must be worked out as in draw, two columns less than the frame for the band's margins,
// or the rows reserved would not match the rows drawn. A width of 320 gives 40 columns and a room
// of 38.
int Overlay::noteLineCount(int width) const {
    return static_cast<int>(noteLines(note_, width / kCell - 2).size());
}

void Overlay::note(std::string text, OverlayClock::time_point now, OverlayClock::duration lasting) {
    note_ = std::move(text);
    noteUntil_ = now + lasting;
}

// Whole phases since the epoch are counted, and even ones are lit: 100 ms falls in phase 0, lit,
// and 200 ms in phase 1, dark. The test against the epoch is needed because division rounds
// towards zero, which would make the moments just before it phase 0 too.
bool Overlay::cursorLit(OverlayClock::time_point now) const {
    const auto phases = (now - epoch_) / kCursorBlinkPhase;
    return now >= epoch_ && phases % 2 == 0;
}

OverlayClock::time_point Overlay::nextChange(OverlayClock::time_point now, bool cursor) const {
    OverlayClock::time_point next = OverlayClock::time_point::max();
    if (!note_.empty() && now < noteUntil_) {
        next = noteUntil_;
    }
    if (cursor && now >= epoch_) {
        // The next blink is the start of the following phase, measured from the epoch so that late
        // calls add no drift: at 200 ms it is due at 266.934 ms.
        const auto phases = (now - epoch_) / kCursorBlinkPhase;
        const OverlayClock::time_point blink =
            epoch_ + std::chrono::duration_cast<OverlayClock::duration>(kCursorBlinkPhase * (phases + 1));
        next = std::min(next, blink);
    }
    return next;
}

// Later layers cover earlier ones: cursor, then help, then note. A frame too small for its width,
// or narrower than four columns, is left untouched.
void Overlay::draw(std::span<std::uint32_t> frame, int width, const CursorSpot* cursor,
                   OverlayClock::time_point now, int noteRow) {
    const int columns = width / kCell;
    if (frame.size() < static_cast<std::size_t>(width * machine::kScreenHeight) || columns < 4) {
        return;
    }
    if (cursor != nullptr && cursorLit(now)) {
        fillCell(frame, width, cursor->row, cursor->column, cursor->colour, kCursorFirstLine);
    }
    if (help_) {
        std::size_t longest = 0;
        for (const std::string_view line : kKeyHelp) {
            longest = std::max(longest, line.size());
        }
        // Leaves a column free on each side for the margins drawLine adds, so its first cell is
        // never left of column 1. At 40 columns the longest line, 34 characters, gives a band of
        // 34 starting at column 4.
        const int band = std::min(static_cast<int>(longest), columns - 2);
        const int column = (columns - band) / 2 + 1;
        // With 25 text rows the 12 lines take rows 7 to 18, and the empty bands above and below
        // take 6 and 19.
        const int top = (machine::kTextRows - static_cast<int>(kKeyHelp.size())) / 2 + 1;
        drawLine(frame, width, top - 1, column, "", band);
        for (std::size_t i = 0; i < kKeyHelp.size(); ++i) {
            drawLine(frame, width, top + static_cast<int>(i), column,
                     kKeyHelp[i].substr(0, static_cast<std::size_t>(band)), band);
        }
        drawLine(frame, width, top + static_cast<int>(kKeyHelp.size()), column, "", band);
    }
    if (!note_.empty() && now < noteUntil_) {
        // Every line on one band as wide as the longest, each centred on it.
        const std::vector<std::string> lines = noteLines(note_, columns - 2);
        std::size_t longest = 0;
        for (const std::string& line : lines) {
            longest = std::max(longest, line.size());
        }
        const int band = std::min(static_cast<int>(longest), columns - 2);
        const int column = (columns - band) / 2 + 1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string_view line = lines[i];
            // noteLines kept each line within columns - 2, so none is longer than the band and the
            // unsigned subtraction cannot wrap. An odd remainder goes to the right: 2 characters
            // on a band of 7 get 2 spaces before them.
            const std::string centred =
                std::string((static_cast<std::size_t>(band) - line.size()) / 2, ' ') + std::string(line);
            drawLine(frame, width, noteRow + static_cast<int>(i), column, centred, band);
        }
    }
}

}  // namespace hosts::sdl
