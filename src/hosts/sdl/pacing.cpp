// When the window shows a new picture: at most one a refresh, and animations at one step a refresh.
#include "hosts/sdl/pacing.h"

namespace hosts::sdl {

SteadyClock::duration Pacing::untilPictureDue(SteadyClock::time_point now) const {
    const SteadyClock::duration since = now - lastPresent_;
    return since >= period_ ? SteadyClock::duration::zero() : period_ - since;
}

SteadyClock::duration Pacing::untilAnimationStep(SteadyClock::time_point now) {
    if (vsync_) {
        // Presenting waits for the refresh; this only guards against a display that does not.
        const SteadyClock::time_point due = lastPresent_ + period_ / 2;
        return now < due ? due - now : SteadyClock::duration::zero();
    }
    // One step per refresh on average.
    if (now > nextStep_ + period_) {
        nextStep_ = now;
    }
    const SteadyClock::duration wait = now < nextStep_ ? nextStep_ - now : SteadyClock::duration::zero();
    nextStep_ += period_;
    return wait;
}

}  // namespace hosts::sdl
