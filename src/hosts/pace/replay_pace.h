// How fast the window and the page play a replay: paused or not, and its speed from half to eight times.
#pragma once

#include <string>

namespace hosts::pace {

struct ReplayPace {
    bool shown = false;   // a replay is being shown and its keys are its controls
    bool paused = false;  // nothing moves until it goes on
    int step = 1;         // of the speeds ×1/2, ×1, ×2, ×4, ×8

    void faster();
    void slower();
    // How many times as fast as it was played.
    double speed() const;
    // Faster, only one of this many animation steps is shown; slower, each step is shown for
    // this many pictures.
    int stepsPerPicture() const;
    int picturesPerStep() const;
    // The note that says so, such as "REPLAY X2  SPACE PAUSES  + - SPEED".
    std::string state() const;
};

}  // namespace hosts::pace
