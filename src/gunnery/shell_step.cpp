// The steps of a shell's flight and the verdict on a landing, with nothing drawn.
#include "gunnery/shell_step.h"

#include <cmath>

#include "machine/exact_trig.h"
#include "machine/rounding.h"

namespace gunnery {

namespace {

constexpr float kTimeStep = 0.3F;

PixelPoint dotOf(const state::Shot& shot) {
    return {machine::nearest(shot.shellX), machine::nearest(state::screenY(shot.shellY))};
}

}  // namespace

void launchShell(state::Shot& shot, const Heights& heights, float gunX, float launchAngle,
                 float launchSpeed) {
    shot.x0 = gunX;
    shot.y0 = heights[static_cast<std::size_t>(machine::nearest(gunX))];
    shot.t = 0.0F;
    shot.vx = machine::exactSin(launchAngle * state::degreesToRadians) * launchSpeed;
    shot.vy = machine::exactCos(launchAngle * state::degreesToRadians) * launchSpeed;
}

ShellStep stepShell(state::Shot& shot, const Heights& heights, float wind) {
    ShellStep step;
    const float timeBefore = shot.t;
    shot.t = shot.t + kTimeStep;
    if (shot.t != kTimeStep) {
        step.erases = true;
        step.erased = dotOf(shot);
    }
    // Deliberate: once the time is so large that a step no longer changes it, the shell is far
    // above the screen and would never come down in these numbers; the flight ends as if it had
    // left the screen instead of running on for ever.
    if (shot.t == timeBefore) {
        step.result = StepResult::leftScreen;
        return step;
    }
    shot.vx = (shot.vx + wind) / 1500.0F + shot.vx;
    shot.shellX = (wind / 50.0F + shot.vx) * shot.t + shot.x0;
    // Deliberate: written so that a column that is not a number (an absurd entry) also leaves
    // the screen, and so that heights is only ever indexed at columns 1..320.
    if (!(shot.shellX >= 1.0F && shot.shellX <= 320.0F)) {
        step.result = StepResult::leftScreen;
        return step;
    }
    shot.shellY = (shot.vy - 0.4F * shot.t) * shot.t + shot.y0;
    // Deliberate: a height beyond all numbers (an absurd entry) cannot be drawn or compared with
    // the ground; the shell is taken to have left the screen.
    if (!std::isfinite(shot.shellY)) {
        step.result = StepResult::leftScreen;
        return step;
    }
    step.plots = true;
    step.plotted = dotOf(shot);
    const float ground = heights[static_cast<std::size_t>(machine::nearest(shot.shellX))];
    step.result = shot.shellY - ground >= 1.0F ? StepResult::flying : StepResult::landed;
    return step;
}

std::optional<ShotOutcome> landingOutcome(const state::Shot& shot, float ownGunX, float enemyGunX) {
    if (std::abs(shot.shellX - ownGunX) < 1.0F && shot.t > 0.5F) {
        return ShotOutcome::ownGunHit;
    }
    if (std::abs(shot.shellX - enemyGunX) < 1.0F) {
        return ShotOutcome::enemyGunHit;
    }
    // Only the first step comes before half a time unit: a landing there flies on.
    if (shot.t < 0.5F) {
        return std::nullopt;
    }
    return ShotOutcome::groundHit;
}

ShotOutcome simulateFlight(const state::BattleState& state, float launchAngle, float launchSpeed,
                           state::Shot& shot) {
    const float ownGunX = state::side(state, state.shooter).gunX;
    const float enemyGunX = state::side(state, state::otherSide(state.shooter)).gunX;
    launchShell(shot, state.heights, ownGunX, launchAngle, launchSpeed);
    while (true) {
        const ShellStep step = stepShell(shot, state.heights, state.wind);
        if (step.result == StepResult::leftScreen) {
            return ShotOutcome::leftScreen;
        }
        if (step.result == StepResult::landed) {
            if (const auto outcome = landingOutcome(shot, ownGunX, enemyGunX)) {
                return *outcome;
            }
        }
    }
}

}  // namespace gunnery
