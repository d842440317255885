// A headless machine with the records of one run, for driving the game from typed lines.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "effects/drawing_macro.h"
#include "effects/music.h"
#include "game/battle_state.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen.h"

namespace game_test {

struct Rig {
    explicit Rig(std::string_view script, const platform::MachineSettings& settings = {})
        : host(script), machine(host, settings) {}

    platform::HeadlessHost host;
    platform::Machine machine;
    game::GameOptions options;
    game::BattleState state;
    effects::MusicState music;
    effects::DrawingState drawing;
};

// The machine is large; tests keep it on the heap.
inline std::unique_ptr<Rig> makeRig(std::string_view script, const platform::MachineSettings& settings = {}) {
    return std::make_unique<Rig>(script, settings);
}

// Every cell of a text row, as plain characters.
inline std::string rowText(const platform::Screen& screen, int row) {
    std::string text;
    for (int column = 1; column <= screen.textColumns(); ++column) {
        text.push_back(static_cast<char>(screen.characterAt(row, column)));
    }
    return text;
}

// A text padded with blanks to the width of the screen.
inline std::string padded(std::string_view text, int columns) {
    std::string row(text);
    row.resize(static_cast<std::size_t>(columns), ' ');
    return row;
}

inline int countPixels(const platform::Screen& screen, int colour) {
    int count = 0;
    for (int y = 0; y < platform::kScreenHeight; ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            count += screen.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

}  // namespace game_test
