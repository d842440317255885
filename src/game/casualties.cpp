// Desertion, near misses and the close of a battle.
#include "game/casualties.h"

#include <cmath>
#include <string_view>

#include "effects/burst.h"
#include "effects/tones.h"
#include "machine/rounding.h"

namespace game {

namespace {

// Keeps the count of men and casualties. Both sides lose a deserter each turn, a shell landing
// close to the enemy gun takes part of its company, and the end of a battle adds the loser's
// remaining men to its casualties. assessNearMiss leaves its verdict in nearMissKill, which
// endBattle reads when it decides who is left as shooter.
constexpr float kNearMissRange = 8.0F;
constexpr float kSmallestCompany = 10.0F;

constexpr std::string_view kBlank39 = "                                       ";
constexpr std::string_view kBlank38 = "                                      ";

// Blanks text rows 1 to 3, where the panel stood.
void blankPanelRows(machine::Screen& screen) {
    screen.locate(1, 1);
    screen.printText(kBlank39, true);
    screen.printText(kBlank39, true);
    screen.printText(kBlank38, true);
}

// Writes over row 1, so the panel must be blanked first or its remains would stand beside the
// tally.
void printTally(machine::Screen& screen, const state::BattleState& state) {
    screen.locate(1, 1);
    screen.printText(" CASUALTIES   left=", false);
    screen.printNumber(state::side(state, state::SideId::left).casualties, false);
    screen.printText(" right=", false);
    screen.printNumber(state::side(state, state::SideId::right).casualties, true);
}

}  // namespace

// Deserters leave the company without being counted as casualties.
void applyDesertion(state::BattleState& state) {
    state::side(state, state.shooter).men -= 1.0F;
    state::side(state, state::otherSide(state.shooter)).men -= 1.0F;
}

bool assessNearMiss(machine::Speaker& speaker, state::BattleState& state, const state::Shot& shot) {
    state::Side& target = state::side(state, state::otherSide(state.shooter));
    const float distance = std::fabs(shot.shellX - target.gunX);
    // A distance that is no number (a wild shell) counts as far away, so the men stay numbers.
    if (!(distance <= kNearMissRange)) {
        return false;
    }
    // The loss shrinks with distance: 90 men at distance 4 give 90 / 8 = 11.25, so 11 fall and 79
    // remain. At distance 1, 18 men lose 9, and the 9 left are too few to go on.
    const float loss = machine::wholePart(target.men / (2.0F * distance));
    target.men -= loss;
    target.casualties += loss;
    state.nearMissKill = true;
    if (target.men < kSmallestCompany) {
        return true;
    }
    // The mark is kept only for a kill; survivors clear it and get the tone.
    state.nearMissKill = false;
    effects::nearMissTone(speaker);
    return false;
}

void endBattle(machine::Machine& machine, state::BattleState& state, const state::Shot& shot,
               bool enemyDestroyed, effects::MusicState& music, effects::DrawingState& drawing) {
    if (enemyDestroyed) {
        // From here to the tally the shooter stands for the destroyed side. After hitting its own
        // gun the shooter is that side already.
        state.shooter = state::otherSide(state.shooter);
        effects::playMacro(machine.speaker, music, effects::victoryTune);
    }
    effects::drawBurst(machine.screen, drawing, shot.shellX, shot.shellY);
    blankPanelRows(machine.screen);

    state::Side& destroyed = state::side(state, state.shooter);
    // Near-miss losses have already left men and entered casualties, so adding the rest counts
    // nobody twice. A second call for the same battle would.
    destroyed.casualties += destroyed.men;
    printTally(machine.screen, state);

    // If left wins by a direct hit, the shooter goes to right above and back to left here; after a
    // near-miss kill it stays right. The next turnStart switches it once more.
    if (!state.nearMissKill) {
        state.shooter = state::otherSide(state.shooter);
    }
}

}  // namespace game
