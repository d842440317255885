// The per-battle reset of the shared battle record.
#include "state/battle_state.h"

#include <gtest/gtest.h>

namespace {

using state::BattleState;

// A state as a finished battle might leave it: every field away from its reset value.
BattleState wornState() {
    BattleState state;
    // Two heights are enough to show a reset that cleared the ground, since the whole array is
    // compared later.
    state.heights[0] = 0.0F;
    state.heights[17] = 42.5F;
    for (const state::SideId id : {state::SideId::left, state::SideId::right}) {
        state::Side& company = state::side(state, id);
        // Built from the side's number to give each gun its own column, so that a mix-up between
        // the sides would show.
        company.gunX = 33.0F * static_cast<float>(state::sideNumber(id));
        company.men = 4.0F;
        company.casualties = 97.0F;
        company.lastAngle = 45.5F;
        company.lastSpeed = 612.0F;
        // 9 is neither the opening row 2 nor one of the opening columns 4 and 27, so the check can
        // pass only if the reset writes both.
        company.panelRow = 9;
        company.panelColumn = 9;
    }
    state.shooter = state::SideId::right;
    state.baseWind = -12.25F;
    state.wind = -7.0F;
    state.windArrow = 27;
    state.nearMissKill = true;
    state.shot.shellX = 150.5F;
    state.shot.t = 3.3F;
    state.craterStamp.width = 13;
    state.craterStamp.height = 13;
    state.craterStamp.pixels[5] = 3;
    return state;
}

TEST(ResetBattle, GivesBothCompaniesTheirOpeningValues) {
    BattleState state = wornState();
    state::resetBattle(state);

    // Just the panel column differs between the sides; the other opening values are the same for
    // both and are checked as literals below.
    struct Expected {
        state::SideId id;
        int panelColumn;
    };
    for (const Expected expected : {Expected{state::SideId::left, 4}, Expected{state::SideId::right, 27}}) {
        SCOPED_TRACE(state::sideNumber(expected.id));
        const state::Side& company = state::side(state, expected.id);
        EXPECT_EQ(company.men, 101.0F);
        EXPECT_EQ(company.casualties, 0.0F);
        EXPECT_EQ(company.lastAngle, 0.0F);
        EXPECT_EQ(company.lastSpeed, 0.0F);
        EXPECT_EQ(company.panelRow, 2);
        EXPECT_EQ(company.panelColumn, expected.panelColumn);
    }
    EXPECT_FALSE(state.nearMissKill);
}

TEST(ResetBattle, LeavesEverythingElseAsItWas) {
    // The untouched copy is what the reset state is compared with. Starting from worn values
    // matters: on a fresh state, a reset that wrongly cleared the wind might go unnoticed.
    const BattleState before = wornState();
    BattleState state = before;
    state::resetBattle(state);

    EXPECT_EQ(state.heights, before.heights);
    // The gun's column lies in the same record as the men and panel values that are reset, so the
    // reset can't simply replace a side with a new one.
    EXPECT_EQ(state::side(state, state::SideId::left).gunX, state::side(before, state::SideId::left).gunX);
    EXPECT_EQ(state::side(state, state::SideId::right).gunX, state::side(before, state::SideId::right).gunX);
    EXPECT_EQ(state.shooter, before.shooter);
    EXPECT_EQ(state.baseWind, before.baseWind);
    EXPECT_EQ(state.wind, before.wind);
    EXPECT_EQ(state.windArrow, before.windArrow);
    EXPECT_EQ(state.shot.shellX, before.shot.shellX);
    EXPECT_EQ(state.shot.t, before.shot.t);
    EXPECT_EQ(state.craterStamp.width, before.craterStamp.width);
    EXPECT_EQ(state.craterStamp.height, before.craterStamp.height);
    EXPECT_EQ(state.craterStamp.pixels, before.craterStamp.pixels);
}

}  // namespace
