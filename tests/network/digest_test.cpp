// The battle's digest: the same for the same battle, another for any one number changed.
#include "network/digest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace network {
namespace {

// Builds one battle with mostly nonzero values and holds battleDigest to it from two sides. Two
// battles built alike must agree; then one thing is altered on a new battle and the digest must
// differ from the first. Heights follow 20 + x % 37, so column 160 holds 32, column 320 holds 44,
// and neighbouring columns from 1 on differ. An altered value must differ from the one set here,
// or its case would compare two equal battles.
state::BattleState sampleBattle() {
    state::BattleState state;
    state::resetBattle(state);
    for (std::size_t x = 1; x < state.heights.size(); ++x) {
        state.heights[x] = 20.0F + static_cast<float>(x % 37);
    }
    state::side(state, state::SideId::left).gunX = 39.0F;
    state::side(state, state::SideId::right).gunX = 273.0F;
    state.shooter = state::SideId::left;
    state.wind = -7.0F;
    state.baseWind = -6.5F;
    state.windArrow = 27;
    state.shot = {39.0F, 30.0F, 9.0F, 10.0F, 21.3F, 262.2F, 35.8F};
    return state;
}

struct Change {
    std::string name;
    std::function<void(state::BattleState&)> apply;
};

TEST(BattleDigest, AnyNumberATurnChangesChangesTheDigest) {
    const state::BattleState base = sampleBattle();
    const std::uint64_t digest = battleDigest(base);
    EXPECT_EQ(battleDigest(sampleBattle()), digest);
    // The finest case moves column 160 from 32 to the next float above it, about 0.000004 more, so
    // a digest of rounded numbers would miss it. The wind case changes only the sign, -7 to 7. The
    // swap keeps the same values in other places, so order has to count as well.
    const std::vector<Change> changes = {
        {"first column", [](auto& s) { s.heights[1] += 1.0F; }},
        {"last column", [](auto& s) { s.heights[320] = 21.0F; }},
        {"one bit of a height", [](auto& s) { s.heights[160] = std::nextafter(s.heights[160], 100.0F); }},
        {"men", [](auto& s) { state::side(s, state::SideId::right).men -= 1.0F; }},
        {"casualties", [](auto& s) { state::side(s, state::SideId::left).casualties = 3.0F; }},
        {"last angle", [](auto& s) { state::side(s, state::SideId::left).lastAngle = 45.0F; }},
        {"last speed", [](auto& s) { state::side(s, state::SideId::right).lastSpeed = 100.0F; }},
        {"gun", [](auto& s) { state::side(s, state::SideId::right).gunX += 1.0F; }},
        {"shooter", [](auto& s) { s.shooter = state::SideId::right; }},
        {"wind", [](auto& s) { s.wind = 7.0F; }},
        {"base wind", [](auto& s) { s.baseWind = -6.0F; }},
        {"arrow", [](auto& s) { s.windArrow = 26; }},
        {"near-miss kill", [](auto& s) { s.nearMissKill = true; }},
        {"shell", [](auto& s) { s.shot.shellX += 0.5F; }},
        {"flight time", [](auto& s) { s.shot.t += 0.3F; }},
        {"the two sides swapped", [](auto& s) { std::swap(s.sides[0], s.sides[1]); }},
    };
    for (const Change& change : changes) {
        // Starts from the sample again, so changes do not add up and a failure belongs to the
        // named case alone.
        state::BattleState changed = sampleBattle();
        change.apply(changed);
        EXPECT_NE(battleDigest(changed), digest) << change.name;
    }
}

}  // namespace
}  // namespace network
