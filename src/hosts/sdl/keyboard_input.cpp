// The desktop's keyboard: typed keys for the emulated machine, and the window's own shortcuts.
#include "hosts/sdl/keyboard_input.h"

#include "machine/typed_text.h"

namespace hosts::sdl {

std::optional<Shortcut> KeyboardInput::pressed(const KeyPress& press) {
    using Which = KeyPress::Which;
    swallowText_ = false;
    typingShift_ = press.shift;
    if (press.which == Which::modifier) {
        return std::nullopt;
    }
    if (help_) {
        // The key that hides the help does nothing else; a key still held from before neither.
        swallowText_ = true;
        if (press.repeat) {
            return std::nullopt;
        }
        help_ = false;
        return Shortcut::hideHelp;
    }
    std::optional<Shortcut> shortcut;
    if ((press.which == Which::enter && press.alt) || press.which == Which::f11) {
        swallowText_ = true;
        shortcut = Shortcut::fullscreen;
    } else if (press.which == Which::f12) {
        shortcut = Shortcut::screenshot;
    } else if (press.which == Which::m && press.ctrl) {
        swallowText_ = true;
        shortcut = Shortcut::mute;
    } else if (press.which == Which::q && press.ctrl) {
        swallowText_ = true;
        shortcut = Shortcut::quit;
    } else if (press.which == Which::f1) {
        help_ = !press.repeat;
        shortcut = Shortcut::showHelp;
    } else if (press.which == Which::backspace) {
        pending.push_back({machine::Key::Kind::backspace});
    } else if (press.which == Which::enter) {
        // Every Enter ends a line, also one the platform took for a repeat: on X11 two presses
        // less than a few milliseconds apart, as a paste or a macro tool types them, look like
        // one key held down. A held Enter repeats as the text of any held key does.
        pending.push_back({machine::Key::Kind::enter});
    } else if (press.which == Which::capsLock && !press.repeat) {
        pending.push_back({machine::Key::Kind::capsLock});
    }
    return press.repeat ? std::nullopt : shortcut;
}

void KeyboardInput::typed(std::string_view utf8) {
    if (swallowText_) {
        swallowText_ = false;
        return;
    }
    for (const machine::Key& key : machine::keysOfText(utf8, typingShift_)) {
        pending.push_back(key);
    }
}

}  // namespace hosts::sdl
