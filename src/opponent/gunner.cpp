// The computer gunner's aim: the column it means to hit, off the enemy gun by an error that
// its skill sets and that it corrects from where its own last shell came down.
#include "opponent/gunner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "opponent/aiming.h"

namespace opponent {

namespace {

struct SkillTraits {
    float firstMissLeast;  // columns off the enemy gun, on either side, for the first shot
    float firstMissMost;
    float keptLeast;  // share of the last miss still missed after correcting, overshooting it
    float keptMost;
    float windMisjudgement;  // columns of further miss for each mph the wind changed since its last shot
};

// Skill 1 first to skill 5 last. A beginner starts far off and brackets the gun, overshooting
// each correction; the best gunner is within a column or two from the first shot.
constexpr std::array<SkillTraits, kHighestSkill> kSkills{{
    {40.0F, 80.0F, 0.45F, 0.75F, 1.0F},
    {20.0F, 50.0F, 0.35F, 0.6F, 0.6F},
    {8.0F, 25.0F, 0.25F, 0.5F, 0.35F},
    {3.0F, 10.0F, 0.1F, 0.35F, 0.15F},
    {0.0F, 1.6F, 0.0F, 0.2F, 0.03F},
}};

// The gunner never aims this near its own gun, so no trial is thrown away for landing beside it.
constexpr float kOwnGunMargin = 12.0F;

const SkillTraits& traitsOf(int skill) {
    return kSkills[static_cast<std::size_t>(std::clamp(skill, kLowestSkill, kHighestSkill) - 1)];
}

float between(machine::Random& random, float least, float most) {
    return least + (most - least) * random.randomUnit();
}

float eitherWay(machine::Random& random) {
    return random.randomUnit() < 0.5F ? -1.0F : 1.0F;
}

// Seconds since midnight of "HH:MM:SS"; anything else counts as a number all the same.
int secondsOfDay(std::string_view timeOfDay) {
    std::uint32_t seconds = 0;
    std::uint32_t part = 0;
    for (const char c : timeOfDay) {
        if (c >= '0' && c <= '9') {
            part = part * 10U + static_cast<std::uint32_t>(c - '0');
        } else {
            seconds = (seconds + part) * 60U;
            part = 0;
        }
    }
    return static_cast<int>((seconds + part) % 1000000U);
}

}  // namespace

Gunner makeGunner(int skill, state::SideId side, std::string_view timeOfDay) {
    Gunner gunner;
    gunner.skill = std::clamp(skill, kLowestSkill, kHighestSkill);
    gunner.random.seedRandom(secondsOfDay(timeOfDay) * 2 + state::sideNumber(side));
    return gunner;
}

void forgetShots(Gunner& gunner) {
    gunner.shotsFired = 0;
}

const RememberedShot& lastShot(const Gunner& gunner) {
    const int index = std::max(gunner.shotsFired - 1, 0) % static_cast<int>(kRememberedShots);
    return gunner.shots[static_cast<std::size_t>(index)];
}

Entry chooseEntry(Gunner& gunner, const state::BattleState& state) {
    const state::Side& own = state::side(state, state.shooter);
    if (own.lastAngle == 0.0F && own.lastSpeed == 0.0F) {
        forgetShots(gunner);
    }
    const SkillTraits& traits = traitsOf(gunner.skill);
    const float targetX = state::side(state, state::otherSide(state.shooter)).gunX;
    float miss = 0.0F;
    if (gunner.shotsFired == 0) {
        miss = eitherWay(gunner.random) * between(gunner.random, traits.firstMissLeast, traits.firstMissMost);
    } else {
        const RememberedShot& last = lastShot(gunner);
        const float lastMiss = (last.landed ? last.landingX : last.aimX) - targetX;
        miss = -lastMiss * between(gunner.random, traits.keptLeast, traits.keptMost);
        const float windChange = std::abs(state.wind - last.wind);
        miss += eitherWay(gunner.random) * windChange * traits.windMisjudgement * gunner.random.randomUnit();
    }
    float aimX = std::clamp(targetX + miss, 1.5F, static_cast<float>(state::kColumns) - 0.5F);
    const float towardEnemy = targetX > own.gunX ? 1.0F : -1.0F;
    if ((aimX - own.gunX) * towardEnemy < kOwnGunMargin) {
        aimX = own.gunX + towardEnemy * kOwnGunMargin;
    }
    const AimResult aim = nearestEntry(state, aimX);
    RememberedShot& shot = gunner.shots[static_cast<std::size_t>(gunner.shotsFired) % kRememberedShots];
    shot = RememberedShot{aim.entry, state.wind, aimX, aim.landingX,
                          aim.outcome != gunnery::ShotOutcome::leftScreen};
    ++gunner.shotsFired;
    return aim.entry;
}

}  // namespace opponent
