// What the window draws over the screen's picture: the typing cursor, short notes, the key help.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hosts::sdl {

using OverlayClock = std::chrono::steady_clock;

// The adapter blinks its cursor every 8 of its 60 frames a second: on for 8, off for 8.
inline constexpr std::chrono::microseconds kCursorBlinkPhase{133'467};
// How long a note about a key stays over the picture.
inline constexpr std::chrono::milliseconds kNoteDuration{2000};

// The lines of the key help, as F1 shows them.
std::span<const std::string_view> keyHelpLines();

// The cursor's cell and colour on a frame of `width` × 200 pixels.
struct CursorSpot {
    int row = 1;     // text row from 1
    int column = 1;  // text column from 1
    std::uint32_t colour = 0xFFAAAAAAU;
};

class Overlay {
public:
    // A note for kNoteDuration from now; it replaces the one shown.
    void note(std::string text, OverlayClock::time_point now);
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

    // Draws everything shown at `now` over the frame, `width` pixels across and 200 down, in the
    // screen's own 8×8 font; the cursor only where given.
    void draw(std::span<std::uint32_t> frame, int width, const CursorSpot* cursor,
              OverlayClock::time_point now);

private:
    std::string note_;
    OverlayClock::time_point noteUntil_{};
    bool help_ = false;
    OverlayClock::time_point epoch_{};
};

}  // namespace hosts::sdl
