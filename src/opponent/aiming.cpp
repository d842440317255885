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

constexpr int kLowestAngle = 100;    // tenths of a degree
constexpr int kHighestAngle = 1700;  // beyond 90 degrees it fires away, for the wind to bring back
constexpr int kLowestSpeed = 20;     // tenths of the typed speed
constexpr int kHighestSpeed = 4000;
constexpr int kCoarseAngleStep = 25;
constexpr int kCoarseSpeedStep = 100;
constexpr std::size_t kRefined = 5;  // coarse entries looked at more closely
// Landings this near the own gun are never chosen: the crater would dig under it.
constexpr float kOwnGunClearance = 10.0F;
// Close enough that no finer step is worth trying.
constexpr float kCloseEnough = 0.05F;

struct Trial {
    AimResult result{};
    float miss = std::numeric_limits<float>::infinity();
    float cost = std::numeric_limits<float>::infinity();  // the miss, and how odd the entry looks
};

// A gunner tries the entries a player would think of first: elevations near 45 degrees and
// modest speeds, counted as columns of miss.
float oddness(const Entry& entry) {
    return 0.03F * static_cast<float>(std::abs(entry.angleTenths - 450)) +
           0.002F * static_cast<float>(entry.speedTenths);
}

Trial tryEntry(const state::BattleState& state, const Entry& entry, float aimX) {
    state::Shot shot = state.shot;
    Trial trial;
    trial.result.entry = entry;
    trial.result.outcome = simulateEntry(state, entry, shot);
    trial.result.landingX = shot.shellX;
    const float ownGunX = state::side(state, state.shooter).gunX;
    const bool usable = trial.result.outcome == gunnery::ShotOutcome::groundHit ||
                        trial.result.outcome == gunnery::ShotOutcome::enemyGunHit;
    if (usable && std::abs(shot.shellX - ownGunX) >= kOwnGunClearance) {
        trial.miss = std::abs(shot.shellX - aimX);
        trial.cost = trial.miss + oddness(entry);
    }
    return trial;
}

bool inRange(const Entry& entry) {
    return entry.angleTenths >= kLowestAngle && entry.angleTenths <= kHighestAngle &&
           entry.speedTenths >= kLowestSpeed && entry.speedTenths <= kHighestSpeed;
}

// Walks from the start to ever nearer entries: a step up or down in the angle or the speed is
// taken while it lands nearer, and the steps are halved when neither does, down to tenths.
Trial refine(const state::BattleState& state, float aimX, Trial best) {
    int angleStep = kCoarseAngleStep / 2;
    int speedStep = kCoarseSpeedStep / 2;
    while (best.miss > kCloseEnough) {
        const Entry centre = best.result.entry;
        const std::array<Entry, 4> neighbours{{{centre.angleTenths, centre.speedTenths + speedStep},
                                               {centre.angleTenths, centre.speedTenths - speedStep},
                                               {centre.angleTenths + angleStep, centre.speedTenths},
                                               {centre.angleTenths - angleStep, centre.speedTenths}}};
        bool nearer = false;
        for (const Entry& entry : neighbours) {
            if (!inRange(entry)) {
                continue;
            }
            const Trial trial = tryEntry(state, entry, aimX);
            if (trial.miss < best.miss) {
                best = trial;
                nearer = true;
            }
        }
        if (!nearer) {
            if (angleStep == 1 && speedStep == 1) {
                break;
            }
            angleStep = std::max(angleStep / 2, 1);
            speedStep = std::max(speedStep / 2, 1);
        }
    }
    return best;
}

}  // namespace

gunnery::ShotOutcome simulateEntry(const state::BattleState& state, const Entry& entry, state::Shot& shot) {
    const Launch launch = launchOf(entry, state.shooter);
    return gunnery::simulateFlight(state, launch.launchAngle, launch.launchSpeed, shot);
}

AimResult nearestEntry(const state::BattleState& state, float aimX) {
    // The likeliest few of the coarse sweep, likeliest first.
    std::array<Trial, kRefined> leaders{};
    Trial crossing;
    for (int angle = kLowestAngle; angle <= kHighestAngle; angle += kCoarseAngleStep) {
        Trial slower;
        for (int speed = kLowestSpeed; speed <= kHighestSpeed; speed += kCoarseSpeedStep) {
            const Trial trial = tryEntry(state, Entry{angle, speed}, aimX);
            // Between two speeds that land either side of the column lies one that lands on it,
            // unless the ground in between cuts the path: halved down to a tenth.
            if (std::isfinite(slower.miss) && std::isfinite(trial.miss) &&
                (slower.result.landingX < aimX) != (trial.result.landingX < aimX)) {
                Trial low = slower;
                Trial high = trial;
                while (high.result.entry.speedTenths - low.result.entry.speedTenths > 1) {
                    const int middle = (low.result.entry.speedTenths + high.result.entry.speedTenths) / 2;
                    const Trial between = tryEntry(state, Entry{angle, middle}, aimX);
                    if (!std::isfinite(between.miss)) {
                        break;
                    }
                    ((between.result.landingX < aimX) == (low.result.landingX < aimX) ? low : high) = between;
                }
                for (const Trial& end : {low, high}) {
                    if (end.cost < crossing.cost) {
                        crossing = end;
                    }
                }
            }
            slower = trial;
            if (trial.cost < leaders.back().cost) {
                leaders.back() = trial;
                std::sort(leaders.begin(), leaders.end(),
                          [](const Trial& a, const Trial& b) { return a.cost < b.cost; });
            }
        }
    }
    if (crossing.cost < leaders.back().cost) {
        leaders.back() = crossing;
        std::sort(leaders.begin(), leaders.end(),
                  [](const Trial& a, const Trial& b) { return a.cost < b.cost; });
    }
    Trial best = leaders.front();
    for (const Trial& leader : leaders) {
        if (!std::isfinite(leader.miss) || best.miss <= kCloseEnough) {
            break;
        }
        const Trial refined = refine(state, aimX, leader);
        if (refined.miss < best.miss) {
            best = refined;
        }
    }
    if (!std::isfinite(best.miss)) {
        // Nothing lands anywhere usable: a plain shot toward the enemy, which is still typed.
        best = tryEntry(state, Entry{450, 1000}, aimX);
    }
    return best.result;
}

}  // namespace opponent
