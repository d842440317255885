// How fast the window and the page play a replay: paused or not, and its speed from half to eight times.
#include "hosts/pace/replay_pace.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace hosts::pace {

namespace {

constexpr int kSteps = 5;
constexpr std::array<double, kSteps> kSpeeds = {0.5, 1.0, 2.0, 4.0, 8.0};
constexpr std::array<std::string_view, kSteps> kSpeedNames = {"X1/2", "X1", "X2", "X4", "X8"};

std::size_t indexOf(int step) {
    return static_cast<std::size_t>(std::clamp(step, 0, kSteps - 1));
}

}  // namespace

void ReplayPace::faster() {
    step = std::min(step + 1, kSteps - 1);
}

void ReplayPace::slower() {
    step = std::max(step - 1, 0);
}

double ReplayPace::speed() const {
    return kSpeeds[indexOf(step)];
}

int ReplayPace::stepsPerPicture() const {
    return std::max(1, static_cast<int>(speed()));
}

int ReplayPace::picturesPerStep() const {
    return speed() < 1.0 ? static_cast<int>(1.0 / speed()) : 1;
}

std::string ReplayPace::state() const {
    if (paused) {
        return "REPLAY PAUSED  SPACE GOES ON";
    }
    return "REPLAY " + std::string(kSpeedNames[indexOf(step)]) + "  SPACE PAUSES  + - SPEED";
}

}  // namespace hosts::pace
