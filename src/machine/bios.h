// The two BIOS data words the game touches: the equipment word and the keyboard shift state.
#pragma once

#include <cstdint>

namespace machine {

class Bios {
public:
    explicit Bios(bool monochromeAdapter = false);

    // Bits 4 and 5 both set: the monochrome adapter is active; otherwise a colour adapter.
    std::uint16_t readEquipmentWord() const { return equipmentWord_; }

    // The shift-state byte: 40h is Caps Lock, 20h Num Lock.
    void writeKeyboardFlags(std::uint8_t value) { keyboardFlags_ = value; }
    std::uint8_t keyboardFlags() const { return keyboardFlags_; }
    bool capsLock() const;
    void toggleCapsLock();

private:
    std::uint16_t equipmentWord_;
    std::uint8_t keyboardFlags_ = 0;
};

}  // namespace machine
