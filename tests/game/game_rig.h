// A headless machine with the records of one run, for driving the game from typed lines.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/run.h"
#include "hosts/headless/headless_host.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/screen.h"

namespace game_test {

struct Rig : game::Run {
    explicit Rig(std::string_view script, const machine::MachineSettings& settings = {})
        : host(script), machine(settings) {}

    hosts::headless::HeadlessHost host;
    machine::Machine machine;
};

// The machine is large; tests keep it on the heap.
inline std::unique_ptr<Rig> makeRig(std::string_view script, const machine::MachineSettings& settings = {}) {
    return std::make_unique<Rig>(script, settings);
}

// Every cell of a text row, as plain characters.
inline std::string rowText(const machine::Screen& screen, int row) {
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

inline int countPixels(const machine::Screen& screen, int colour) {
    int count = 0;
    for (int y = 0; y < machine::kScreenHeight; ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            count += screen.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

}  // namespace game_test
