// Plays arbitrary text as a music macro and draws it as a drawing macro.
//
// The first byte picks the player: even for the music, odd for the drawing (bit 1: the graphics
// screen, else the text screen). The rest is the macro, run twice so that the settings it leaves
// carry into the next macro as they do in the game.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "effects/drawing_macro.h"
#include "effects/music.h"
#include "machine/screen.h"
#include "machine/speaker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const auto choice = static_cast<std::uint8_t>(data[0]);
    const std::string_view macro(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((choice & 1U) == 0) {
        machine::Speaker speaker;
        effects::MusicState music;
        effects::playMacro(speaker, music, macro);
        effects::playMacro(speaker, music, macro);
    } else {
        const auto screen = std::make_unique<machine::Screen>();
        if ((choice & 2U) != 0) {
            screen->setGraphicsMode();
        }
        effects::DrawingState drawing;
        effects::drawMacro(*screen, drawing, macro);
        effects::drawMacro(*screen, drawing, macro);
    }
    return 0;
}
