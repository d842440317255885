// The per-battle reset of the shared battle record.
#include "state/battle_state.h"

namespace state {

namespace {

void resetSide(Side& company, int panelColumn) {
    company.casualties = 0.0F;
    company.men = 101.0F;
    company.panelRow = 2;
    company.panelColumn = panelColumn;
    company.lastAngle = 0.0F;
    company.lastSpeed = 0.0F;
}

}  // namespace

void resetBattle(BattleState& state) {
    resetSide(side(state, SideId::left), 4);
    resetSide(side(state, SideId::right), 27);
    state.nearMissKill = false;
}

}  // namespace state
