// The cycle of battles and turns: a state machine that calls every part of the game in order.
#include "game/battle_cycle.h"

#include <string_view>

#include "battlefield/battlefield_drawing.h"
#include "battlefield/crater.h"
#include "battlefield/terrain.h"
#include "game/casualties.h"
#include "gunnery/fire_control.h"
#include "gunnery/flight.h"
#include "gunnery/wind.h"
#include "machine/line_input.h"
#include "records/fired_shot.h"

namespace game {

namespace {

// Each stage names its successor, so the order of play lives in the return values of Cycle::step
// and its helpers. A battle loops from turnStart to turnEnd, with windDraw in between when the
// wind varies, until a hit leads to battleEnd.
enum class Stage {
    battleStart,
    windDraw,
    turnStart,
    shotEntry,
    flight,
    landing,
    turnEnd,
    battleEnd,
    replayQuestion,
    programEnd,
};

// Everything the cycle hands from one stage to the next within a battle or a turn.
class Cycle {
public:
    // Only references are kept, so what they refer to must outlive the cycle, and changes to the
    // settings and the battle state remain after it ends.
    Cycle(machine::Machine& machine, machine::RandomSource& random, Run& run)
        : machine_(machine),
          random_(random),
          options_(run.options),
          state_(run.state),
          music_(run.music),
          drawing_(run.drawing),
          log_(run.log),
          opponents_(run.opponents) {}

    // Runs until the players decline another battle or the machine stops (a closed window, the
    // keys run out), whichever comes first.
    void run() {
        Stage stage = Stage::battleStart;
        // The machine is checked between stages only, so a stage that has begun runs on. The
        // flight and the replay question therefore check again for themselves after their long
        // waits.
        while (stage != Stage::programEnd && machine_.running()) {
            stage = step(stage);
        }
        machine_.endProgram();
    }

private:
    Stage step(Stage stage) {
        switch (stage) {
            case Stage::battleStart:
                return battleStart();
            case Stage::windDraw:
                gunnery::drawWind(options_, state_, random_);
                return Stage::turnStart;
            case Stage::turnStart:
                // The side changes here and not at turnEnd, so the landing, the log and the
                // battle's end still see the side that fired. It also means that the side held in
                // shooter when a battle starts fires second.
                state_.shooter = records::otherSide(state_.shooter);
                applyDesertion(state_);
                // The guns are redrawn every turn because a crater may have lowered the ground
                // under them.
                battlefield::drawGuns(machine_.screen, state_);
                gunnery::showPanel(machine_.screen, state_);
                return Stage::shotEntry;
            case Stage::shotEntry:
                // A computer side types its entry ahead, for the panel to read like a player's.
                if (opponent::playsSide(opponents_, state_.shooter)) {
                    opponent::typeEntry(machine_, opponents_, state_);
                }
                entry_ = gunnery::enterShot(machine_, state_);
                // Taken after the entry and before the flight gets the state, then held until the
                // outcome is known and the turn is logged.
                fired_ = records::firedShot(state_);
                return Stage::flight;
            case Stage::flight:
                return flight();
            case Stage::landing:
                return landing();
            case Stage::turnEnd:
                // Without varying wind the cycle passes windDraw once per battle; with it, three
                // turns pass it three times.
                return options_.windVaries ? Stage::windDraw : Stage::turnStart;
            case Stage::battleEnd:
                endBattle(machine_, state_, state_.shot, enemyDestroyed_, music_, drawing_);
                log_.end(state_);
                return Stage::replayQuestion;
            case Stage::replayQuestion:
                return replayQuestion();
            case Stage::programEnd:
                break;
        }
        return Stage::programEnd;
    }

    Stage battleStart() {
        records::resetBattle(state_);
        // The terrain must come before the drawing, which needs its heights and plateau ends. It
        // also takes its eight random numbers before the base wind, so swapping the two would give
        // a different battle from the same sequence.
        const battlefield::Terrain terrain = battlefield::generateTerrain(state_, random_);
        battlefield::drawBattlefield(machine_.screen, state_, terrain.leftPlateauEnd,
                                     terrain.rightPlateauStart);
        gunnery::drawBaseWind(state_, random_);
        log_.battle(state_, terrain);
        return Stage::windDraw;
    }

    Stage flight() {
        outcome_ = gunnery::flyShell(machine_, state_, entry_.launchAngle, entry_.launchSpeed);
        // A machine stopped in mid-flight leaves the turn unlogged and its outcome unused.
        if (!machine_.running()) {
            return Stage::programEnd;
        }
        switch (outcome_) {
            case gunnery::ShotOutcome::leftScreen:
                log_.turn(state_, fired_, entry_, outcome_);
                return Stage::turnEnd;
            case gunnery::ShotOutcome::groundHit:
                // This outcome is not logged here; landing() does it once the crater is dug.
                return Stage::landing;
            case gunnery::ShotOutcome::enemyGunHit:
                log_.turn(state_, fired_, entry_, outcome_);
                enemyDestroyed_ = true;
                return Stage::battleEnd;
            case gunnery::ShotOutcome::ownGunHit:
                log_.turn(state_, fired_, entry_, outcome_);
                enemyDestroyed_ = false;
                return Stage::battleEnd;
        }
        return Stage::turnEnd;
    }

    Stage landing() {
        battlefield::digCrater(machine_, state_);
        // Logged before the near miss is assessed, so the turn is on record even when that
        // assessment ends the battle.
        log_.turn(state_, fired_, entry_, outcome_);
        if (assessNearMiss(machine_.speaker, state_, state_.shot)) {
            enemyDestroyed_ = true;
            return Stage::battleEnd;
        }
        return Stage::turnEnd;
    }

    Stage replayQuestion() {
        machine::Screen& screen = machine_.screen;
        screen.locate(2, 1);
        screen.printText(" AGAIN?", false);
        const machine::Answer answer = machine::inputFields(machine_, "", 1, machine::FieldKind::text);
        if (!machine_.running()) {
            return Stage::programEnd;
        }
        const std::string_view typed = answer.text(0);
        // Only a capital N in first place declines; an empty answer starts another battle.
        if (!typed.empty() && typed.front() == 'N') {
            return Stage::programEnd;
        }
        screen.printText("PLEASE WAIT 5 SECONDS", true);
        return Stage::battleStart;
    }

    machine::Machine& machine_;
    machine::RandomSource& random_;
    const records::GameOptions& options_;
    records::BattleState& state_;
    effects::MusicState& music_;
    effects::DrawingState& drawing_;
    const GameLog& log_;
    opponent::Opponents& opponents_;

    gunnery::ShotEntry entry_{};
    records::FiredShot fired_{};
    gunnery::ShotOutcome outcome_ = gunnery::ShotOutcome::leftScreen;
    // Set on every path into battleEnd, because nothing resets it between battles.
    bool enemyDestroyed_ = false;
};

}  // namespace

void runBattles(machine::Machine& machine, machine::RandomSource& random, Run& run) {
    Cycle cycle(machine, random, run);
    cycle.run();
}

}  // namespace game
