// What every part of the game shares: the options of the run and the battle in progress.
#pragma once

#include <array>
#include <cstdint>

#include "machine/image.h"

namespace state {

inline constexpr int kColumns = 320;

// The options of the run: set at start-up, never changed afterwards.
struct GameOptions {
    float backgroundColour = 0.0F;
    bool windVaries = false;
    float windSpread = 0.0F;  // 1..20 when the wind varies, else 0
};

// Which of the two gun companies: side 1 stands on the left, side 2 on the right.
enum class SideId : std::uint8_t { left = 1, right = 2 };

// One gun company.
struct Side {
    float gunX = 0.0F;  // whole
    float men = 0.0F;   // whole
    float casualties = 0.0F;
    float lastAngle = 0.0F;  // as typed
    float lastSpeed = 0.0F;  // as typed, before it is divided by 10
    int panelRow = 0;
    int panelColumn = 0;
};

// One shell.
struct Shot {
    float x0 = 0.0F;
    float y0 = 0.0F;
    float vx = 0.0F;
    float vy = 0.0F;
    float t = 0.0F;
    float shellX = 0.0F;
    float shellY = 0.0F;
};

struct BattleState {
    // heights[x] is the height of the ground at column x, for x = 1..320; entry 0 stays 0.
    std::array<float, kColumns + 1> heights{};
    std::array<Side, 2> sides{};  // reach them with side()
    SideId shooter = SideId::left;
    float baseWind = 0.0F;
    float wind = 0.0F;           // whole, never 0 after a draw
    std::uint8_t windArrow = 0;  // 27 (left) when wind is below 1, else 26 (right)
    bool nearMissKill = false;   // the last near miss killed men, and ended the battle
    Shot shot{};
    machine::Image craterStamp{};
};

// The side's number, 1 or 2, as the game shows and logs it.
inline int sideNumber(SideId id) {
    return static_cast<int>(id);
}
inline Side& side(BattleState& state, SideId id) {
    return state.sides[static_cast<std::size_t>(sideNumber(id) - 1)];
}
inline const Side& side(const BattleState& state, SideId id) {
    return state.sides[static_cast<std::size_t>(sideNumber(id) - 1)];
}
inline SideId otherSide(SideId id) {
    return id == SideId::left ? SideId::right : SideId::left;
}

// The per-battle values: 101 men, no casualties, no last entry, the panel places, no near-miss kill.
void resetBattle(BattleState& state);

// π/180 held in single precision.
inline constexpr float degreesToRadians = static_cast<float>(3.14159265358979323846 / 180.0);

// The screen row of a point at height h.
inline float screenY(float h) {
    return 200.0F - h;
}

}  // namespace state
