// The per-battle reset of the shared battle record.
#include "records/battle_state.h"

#include <gtest/gtest.h>

namespace {

using records::BattleState;

// A state as a finished battle might leave it: every field away from its reset value.
BattleState wornState() {
    BattleState state;
    state.heights[0] = 0.0F;
    state.heights[17] = 42.5F;
    for (const records::SideId id : {records::SideId::left, records::SideId::right}) {
        records::Side& company = records::side(state, id);
        // The factor ties each gun column to its side, so a reset that swapped or overwrote the
        // two would show when gunX is compared afterwards.
        company.gunX = 33.0F * static_cast<float>(records::sideNumber(id));
        company.men = 4.0F;
        company.casualties = 97.0F;
        company.lastAngle = 45.5F;
        company.lastSpeed = 612.0F;
        // Row 9 and column 9 match neither side's opening panel position (row 2, column 4 or 27),
        // so a skipped assignment cannot pass unnoticed.
        company.panelRow = 9;
        company.panelColumn = 9;
    }
    state.shooter = records::SideId::right;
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

// Starting from worn values proves that the reset itself writes the opening ones: men must go from
// 4 to 101, which default construction could not account for.
TEST(ResetBattle, GivesBothCompaniesTheirOpeningValues) {
    BattleState state = wornState();
    records::resetBattle(state);

    // Only the panel column depends on the side; the other expected values are shared and stand in
    // the loop as constants.
    struct Expected {
        records::SideId id;
        int panelColumn;
    };
    for (const Expected expected :
         {Expected{records::SideId::left, 4}, Expected{records::SideId::right, 27}}) {
        // Both sides run through the same assertions, so the side's number is added to failure
        // messages to tell them apart.
        SCOPED_TRACE(records::sideNumber(expected.id));
        const records::Side& company = records::side(state, expected.id);
        EXPECT_EQ(company.men, 101.0F);
        EXPECT_EQ(company.casualties, 0.0F);
        EXPECT_EQ(company.lastAngle, 0.0F);
        EXPECT_EQ(company.lastSpeed, 0.0F);
        EXPECT_EQ(company.panelRow, 2);
        EXPECT_EQ(company.panelColumn, expected.panelColumn);
    }
    EXPECT_FALSE(state.nearMissKill);
}

// The untouched copy supplies the expected values, so changing a number in wornState needs no
// change here.
TEST(ResetBattle, LeavesEverythingElseAsItWas) {
    const BattleState before = wornState();
    BattleState state = before;
    records::resetBattle(state);

    EXPECT_EQ(state.heights, before.heights);
    // Of the company fields that wornState sets, gunX alone must survive the reset; the other six
    // are checked in the test above.
    EXPECT_EQ(records::side(state, records::SideId::left).gunX,
              records::side(before, records::SideId::left).gunX);
    EXPECT_EQ(records::side(state, records::SideId::right).gunX,
              records::side(before, records::SideId::right).gunX);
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
