// The desktop's keyboard: typed keys for the emulated machine, and the window's own shortcuts.
#pragma once

#include <deque>
#include <optional>
#include <string_view>

#include "machine/keyboard.h"

namespace hosts::sdl {

// A key going down on the desktop's keyboard, as far as the game tells keys apart.
struct KeyPress {
    enum class Which { enter, backspace, capsLock, f1, f11, f12, m, q, modifier, other };
    Which which = Which::other;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool repeat = false;  // the platform took it for a key held down
};

enum class Shortcut { fullscreen, screenshot, mute, quit, showHelp, hideHelp };

// Alt+Enter and F11 switch fullscreen, F12 saves a screenshot, Ctrl+M switches the sound, Ctrl+Q
// ends the game, F1 shows these keys until the next key, which does nothing else; a held
// shortcut key acts once. Backspace, Enter, Caps Lock and typed text become the machine's keys;
// Backspace and Enter held down repeat, Caps Lock does not.
class KeyboardInput {
public:
    // The keys it typed join `pending`; a shortcut it pressed is returned.
    std::optional<Shortcut> pressed(const KeyPress& press);
    // Text the desktop typed, which follows the key press that typed it.
    void typed(std::string_view utf8);

    std::deque<machine::Key> pending;

private:
    bool help_ = false;
    bool swallowText_ = false;  // a shortcut's key was pressed: the text it may type is not typed
    // Shift as it was when the last key went down: the text it typed follows it, and by the time
    // that text is handled, Shift may long be up again.
    bool typingShift_ = false;
};

}  // namespace hosts::sdl
