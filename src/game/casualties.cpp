// Desertion, near misses and the close of a battle.
#include "game/casualties.h"

#include <cmath>
#include <string_view>

#include "effects/burst.h"
#include "effects/tones.h"
#include "platform/rounding.h"

namespace game {

namespace {

constexpr float kNearMissRange = 8.0F;
constexpr float kSmallestCompany = 10.0F;

constexpr std::string_view kBlank39 = "                                       ";
constexpr std::string_view kBlank38 = "                                      ";

// Blanks text rows 1 to 3, where the panel stood.
void blankPanelRows(platform::Screen& screen) {
    screen.locate(1, 1);
    screen.printText(kBlank39, true);
    screen.printText(kBlank39, true);
    screen.printText(kBlank38, true);
}

void printTally(platform::Screen& screen, const BattleState& state) {
    screen.locate(1, 1);
    screen.printText(" CASUALTIES   left=", false);
    screen.printNumber(side(state, 1).casualties, false);
    screen.printText(" right=", false);
    screen.printNumber(side(state, 2).casualties, true);
}

}  // namespace

void applyDesertion(BattleState& state) {
    side(state, state.shooter).men -= 1.0F;
    side(state, otherSide(state.shooter)).men -= 1.0F;
}

bool assessNearMiss(platform::Speaker& speaker, BattleState& state, const Shot& shot) {
    Side& target = side(state, otherSide(state.shooter));
    const float distance = std::fabs(shot.shellX - target.gunX);
    // A distance that is no number (a wild shell) counts as far away, so the men stay numbers.
    if (!(distance <= kNearMissRange)) {
        return false;
    }
    const float loss = platform::wholePart(target.men / (2.0F * distance));
    target.men -= loss;
    target.casualties += loss;
    state.nearMissKill = 1;
    if (target.men < kSmallestCompany) {
        return true;
    }
    state.nearMissKill = 0;
    effects::nearMissTone(speaker);
    return false;
}

void endBattle(platform::Machine& machine, BattleState& state, const Shot& shot, bool enemyDestroyed,
               effects::MusicState& music, effects::DrawingState& drawing) {
    if (enemyDestroyed) {
        state.shooter = otherSide(state.shooter);
        effects::playMacro(machine.speaker, music, effects::victoryTune);
    }
    effects::drawBurst(machine.screen, drawing, shot.shellX, shot.shellY);
    blankPanelRows(machine.screen);

    Side& destroyed = side(state, state.shooter);
    destroyed.casualties += destroyed.men;
    printTally(machine.screen, state);

    if (state.nearMissKill != 1) {
        state.shooter = otherSide(state.shooter);
    }
}

}  // namespace game
