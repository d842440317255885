// Small helpers for looking at what a screen holds in the display tests.
#pragma once

#include <set>
#include <utility>

#include "machine/screen.h"

namespace machine::testing {

using Point = std::pair<int, int>;

inline int countColour(const Screen& screen, int colour) {
    int count = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            count += screen.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// Every pixel of the given colour.
inline std::set<Point> pointsOfColour(const Screen& screen, int colour) {
    std::set<Point> points;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.pixel(x, y) == colour) {
                points.emplace(x, y);
            }
        }
    }
    return points;
}

inline Screen graphicsScreen() {
    Screen screen;
    screen.setGraphicsMode();
    return screen;
}

}  // namespace machine::testing
