// Key presses as the emulated machine receives them.
#pragma once

#include <cstdint>

namespace machine {

struct Key {
    enum class Kind {
        character,  // `code`: a code of the PC character set, typed as it is
        letter,  // `code`: a lower-case letter 'a'..'z' of a letter key; Caps Lock and Shift decide its case
        backspace,
        enter,
        capsLock,  // toggles the emulated Caps Lock
    };
    Kind kind = Kind::character;
    std::uint8_t code = 0;
    bool shift = false;  // for letters: Shift was held
};

}  // namespace machine
