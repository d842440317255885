// Test helpers: sets of pixels and comparing them with what a screen shows.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "machine/screen.h"

namespace effects_test {

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

// The pixels of the graphics screen in `colour`.
inline Pixels pixelsOfColour(const machine::Screen& screen, int colour) {
    Pixels found;
    for (int y = 0; y < machine::kScreenHeight; ++y) {
        for (int x = 0; x < machine::kGraphicsWidth; ++x) {
            if (screen.pixel(x, y) == colour) {
                found.insert({x, y});
            }
        }
    }
    return found;
}

inline Pixels onScreen(const Pixels& pixels) {
    Pixels kept;
    for (const auto& [x, y] : pixels) {
        if (x >= 0 && x < machine::kGraphicsWidth && y >= 0 && y < machine::kScreenHeight) {
            kept.insert({x, y});
        }
    }
    return kept;
}

}  // namespace effects_test
