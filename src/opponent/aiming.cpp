// The search for an entry: a coarse sweep of elevations and speeds, then finer steps around the
// best few, each trial a flight worked out with the game's own step function.
#include "opponent/aiming.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "gunnery/shell_step.h"

namespace opponent {

namespace {

constexpr int kLowestAngle = 100;  // tenths of a degree
constexpr int kHighestAngle = 850;
constexpr int kLowestSpeed = 20;  // tenths of the typed speed
constexpr int kHighestSpeed = 4000;
constexpr int kCoarseAngleStep = 25;
constexpr int kCoarseSpeedStep = 50;
constexpr std::size_t kRefined = 6;  // coarse entries looked at more closely
// Landings this near the own gun are never chosen: the crater would dig under it.
constexpr float kOwnGunClearance = 10.0F;
// Close enough that no finer step is worth trying.
constexpr float kCloseEnough = 0.05F;

struct Trial {
    AimResult result{};
    float miss = std::numeric_limits<float>::infinity();
};

Trial tryEntry(const game::BattleState& state, const Entry& entry, float aimX) {
    game::Shot shot = state.shot;
    Trial trial;
    trial.result.entry = entry;
    trial.result.outcome = simulateEntry(state, entry, shot);
    trial.result.landingX = shot.shellX;
    const float ownGunX = game::side(state, state.shooter).gunX;
    const bool usable = trial.result.outcome == gunnery::ShotOutcome::groundHit ||
                        trial.result.outcome == gunnery::ShotOutcome::enemyGunHit;
    if (usable && std::abs(shot.shellX - ownGunX) >= kOwnGunClearance) {
        trial.miss = std::abs(shot.shellX - aimX);
    }
    return trial;
}

bool inRange(const Entry& entry) {
    return entry.angleTenths >= kLowestAngle && entry.angleTenths <= kHighestAngle &&
           entry.speedTenths >= kLowestSpeed && entry.speedTenths <= kHighestSpeed;
}

// Steps one value of the entry through [-reach, reach] around the best so far, keeping the best.
void sweep(const game::BattleState& state, float aimX, Trial& best, int Entry::*value, int reach) {
    const Entry centre = best.result.entry;
    for (int offset = -reach; offset <= reach && best.miss > kCloseEnough; ++offset) {
        Entry entry = centre;
        entry.*value += offset;
        if (offset == 0 || !inRange(entry)) {
            continue;
        }
        const Trial trial = tryEntry(state, entry, aimX);
        if (trial.miss < best.miss) {
            best = trial;
        }
    }
}

}  // namespace

gunnery::ShotOutcome simulateEntry(const game::BattleState& state, const Entry& entry, game::Shot& shot) {
    const Launch launch = launchOf(entry, state.shooter);
    return gunnery::simulateFlight(state, launch.launchAngle, launch.launchSpeed, shot);
}

AimResult nearestEntry(const game::BattleState& state, float aimX) {
    // The best few of the coarse sweep, best first.
    std::array<Trial, kRefined> leaders{};
    for (int angle = kLowestAngle; angle <= kHighestAngle; angle += kCoarseAngleStep) {
        for (int speed = kLowestSpeed; speed <= kHighestSpeed; speed += kCoarseSpeedStep) {
            const Trial trial = tryEntry(state, Entry{angle, speed}, aimX);
            if (trial.miss < leaders.back().miss) {
                leaders.back() = trial;
                std::sort(leaders.begin(), leaders.end(),
                          [](const Trial& a, const Trial& b) { return a.miss < b.miss; });
            }
        }
    }
    Trial best = leaders.front();
    for (Trial leader : leaders) {
        if (!std::isfinite(leader.miss)) {
            break;
        }
        sweep(state, aimX, leader, &Entry::speedTenths, kCoarseSpeedStep);
        sweep(state, aimX, leader, &Entry::angleTenths, kCoarseAngleStep);
        sweep(state, aimX, leader, &Entry::speedTenths, 10);
        if (leader.miss < best.miss) {
            best = leader;
        }
    }
    if (!std::isfinite(best.miss)) {
        // Nothing lands anywhere usable: a plain shot toward the enemy, which is still typed.
        best = tryEntry(state, Entry{450, 1000}, aimX);
    }
    return best.result;
}

}  // namespace opponent
