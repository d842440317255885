// What the window draws over the screen's picture: the typing cursor, short notes, the key help.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/screen.h"

namespace hosts::sdl {

using OverlayClock = std::chrono::steady_clock;

// The adapter blinks its cursor every 8 of its 60 frames a second: on for 8, off for 8.
inline constexpr std::chrono::microseconds kCursorBlinkPhase{133'467};
// How long a note about a key stays over the picture.
inline constexpr std::chrono::milliseconds kNoteDuration{2000};

// The lines of the key help, as F1 shows them: how to play, then the window's keys.
std::span<const std::string_view> keyHelpLines();

// A note broken into lines that each fit `room` characters, at spaces where it can be, so that all
// of it shows.
std::vector<std::string> noteLines(std::string_view text, int room);

// The first text row, counted from 1, of `lines` rows in a row with no character of the screen on
// them, from the row below the battle's panel down; the lowest rows when there are none. A note there
// hides nothing the game printed: the panel and the questions stand above it, and on the
// battlefield those rows are sky.
int quietRow(const machine::Screen& screen, int lines);

// The cursor's cell and colour on a frame of `width` × 200 pixels.
struct CursorSpot {
    int row = 1;     // text row from 1
    int column = 1;  // text column from 1
    std::uint32_t colour = 0xFFAAAAAAU;
};

class Overlay {
public:
    // A note for `lasting` from now; it replaces the one shown.
    void note(std::string text, OverlayClock::time_point now, OverlayClock::duration lasting = kNoteDuration);
    bool noteShown(OverlayClock::time_point now) const { return !note_.empty() && now < noteUntil_; }
    void showHelp() { help_ = true; }
    void hideHelp() { help_ = false; }
    bool helpShown() const { return help_; }

    // The cursor is lit in the first half of every blink period, counted from `epoch`.
    void startBlinking(OverlayClock::time_point epoch) { epoch_ = epoch; }
    bool cursorLit(OverlayClock::time_point now) const;

    // When what the overlay shows next changes on its own: a blink while `cursor` is wanted, or a
    // note running out; time_point::max() when nothing will.
    OverlayClock::time_point nextChange(OverlayClock::time_point now, bool cursor) const;

    // The lines the note shown takes on a frame `width` pixels across.
    int noteLineCount(int width) const;

    // Draws everything shown at `now` over the frame, `width` pixels across and 200 down, in the
    // screen's own 8×8 font; the cursor only where given, the note from text row `noteRow` down.
    void draw(std::span<std::uint32_t> frame, int width, const CursorSpot* cursor,
              OverlayClock::time_point now, int noteRow);

private:
    std::string note_;
    OverlayClock::time_point noteUntil_{};
    bool help_ = false;
    OverlayClock::time_point epoch_{};
};

}  // namespace hosts::sdl
