// When the window shows a new picture: at most one a refresh, and animations at one step a refresh.
#pragma once

#include <chrono>

namespace hosts::sdl {

using SteadyClock = std::chrono::steady_clock;

class Pacing {
public:
    // With vsync presenting itself waits for the refresh.
    Pacing(SteadyClock::duration refreshPeriod, bool vsync) : period_(refreshPeriod), vsync_(vsync) {}

    SteadyClock::duration period() const { return period_; }

    // How long a changed picture waiting at a prompt must wait to be shown; zero when it may be
    // shown now (one was shown less than a refresh ago otherwise).
    SteadyClock::duration untilPictureDue(SteadyClock::time_point now) const;

    // How long to wait before presenting the next step of an animation, which it then counts as
    // presented. After a long pause the pace starts afresh.
    SteadyClock::duration untilAnimationStep(SteadyClock::time_point now);

    void presented(SteadyClock::time_point at) { lastPresent_ = at; }

private:
    SteadyClock::duration period_;
    bool vsync_;
    SteadyClock::time_point lastPresent_{};
    SteadyClock::time_point nextStep_{};
};

}  // namespace hosts::sdl
