// The two BIOS data words the game touches: the equipment word and the keyboard shift state.
#include "machine/bios.h"

namespace machine {
namespace {

// A diskette drive (bit 0) and the initial video mode in bits 4 and 5: 10 is the 80-column
// colour adapter, 11 the monochrome adapter.
constexpr std::uint16_t kColourEquipment = 0x0021;
constexpr std::uint16_t kMonochromeEquipment = 0x0031;
constexpr std::uint8_t kCapsLockBit = 0x40;

}  // namespace

Bios::Bios(bool monochromeAdapter)
    : equipmentWord_(monochromeAdapter ? kMonochromeEquipment : kColourEquipment) {}

bool Bios::capsLock() const {
    return (keyboardFlags_ & kCapsLockBit) != 0;
}

void Bios::toggleCapsLock() {
    keyboardFlags_ = static_cast<std::uint8_t>(keyboardFlags_ ^ kCapsLockBit);
}

}  // namespace machine
