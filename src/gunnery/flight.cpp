// The drawn flight of a shell: the shared steps, with the dot erased, plotted and paced.
#include "gunnery/flight.h"

#include "gunnery/shell_step.h"
#include "machine/screen.h"

namespace gunnery {

namespace {

constexpr int kShellColour = 3;

bool onScreen(PixelPoint point) {
    return point.x >= 0 && point.x < machine::kGraphicsWidth && point.y >= 0 &&
           point.y < machine::kScreenHeight;
}

}  // namespace

machine::Task<ShotOutcome> flyShell(machine::Machine& machine, state::BattleState& state, float launchAngle,
                                    float launchSpeed) {
    machine::Screen& screen = machine.screen;
    state::Shot& shot = state.shot;
    const float ownGunX = state::side(state, state.shooter).gunX;
    const float enemyGunX = state::side(state, state::otherSide(state.shooter)).gunX;
    launchShell(shot, state.heights, ownGunX, launchAngle, launchSpeed);
    while (true) {
        const ShellStep step = stepShell(shot, state.heights, state.wind);
        if (step.erases) {
            screen.erasePoint(step.erased.x, step.erased.y);
        }
        if (step.result == StepResult::leftScreen) {
            co_return ShotOutcome::leftScreen;
        }
        screen.plotPoint(step.plotted.x, step.plotted.y, kShellColour);
        // One display frame per dot that can be seen; a shell above the top flies on unpaced.
        // Once the program is ending the flight is finished at full speed, on the same path.
        if (onScreen(step.plotted) && machine.running()) {
            co_await machine.animationFrame();
        }
        if (step.result == StepResult::landed) {
            screen.erasePoint(step.plotted.x, step.plotted.y);
            if (const auto outcome = landingOutcome(shot, ownGunX, enemyGunX)) {
                co_return *outcome;
            }
        }
    }
}

const char* outcomeName(ShotOutcome outcome) {
    switch (outcome) {
        case ShotOutcome::leftScreen:
            return "leftScreen";
        case ShotOutcome::groundHit:
            return "groundHit";
        case ShotOutcome::enemyGunHit:
            return "enemyGunHit";
        case ShotOutcome::ownGunHit:
            return "ownGunHit";
    }
    return "unknown";
}

}  // namespace gunnery
