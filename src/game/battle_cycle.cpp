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
#include "state/fired_shot.h"

namespace game {

namespace {

// Runs the battles as a state machine: battles() hands the current stage to step(), which does its
// work and returns the next one, until programEnd or until the machine stops. A turn goes from
// turnStart through shotEntry and flight, then through landing if the shell hit the ground, to
// turnEnd or battleEnd. The stages share the members of Cycle: shotEntry fills entry_ and fired_,
// flight fills outcome_, and the stage that decides a battle sets enemyDestroyed_. Since turnStart
// switches the shooter before its other work, the state must reach it holding the side that is not
// to fire.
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
    Cycle(machine::Machine& machine, machine::RandomSource& random, Run& run)
        : machine_(machine),
          random_(random),
          options_(run.options),
          state_(run.state),
          music_(run.music),
          drawing_(run.drawing),
          log_(run.log),
          opponents_(run.opponents),
          watcher_(run.watcher) {}

    // Runs until the players decline another battle or the machine stops (a closed window, the
    // keys run out), whichever comes first.
    machine::Task<> battles() {
        Stage stage = Stage::battleStart;
        // The machine is tested between stages, so a stop during the entry ends the loop before
        // the flight can use the zeros that enterShot returns in that case.
        while (stage != Stage::programEnd && machine_.running()) {
            stage = co_await step(stage);
        }
        machine_.endProgram();
    }

private:
    machine::Task<Stage> step(Stage stage) {
        switch (stage) {
            case Stage::battleStart:
                co_return battleStart();
            case Stage::windDraw:
                // Without varying wind this runs once per battle, because turnEnd then goes
                // straight to turnStart.
                gunnery::drawWind(options_, state_, random_);
                co_return Stage::turnStart;
            case Stage::turnStart:
                // The switch comes first because showPanel prints the last entry of the side now
                // to fire. Desertion also precedes the panel, so that it shows the men who are
                // left.
                state_.shooter = state::otherSide(state_.shooter);
                applyDesertion(state_);
                battlefield::drawGuns(machine_.screen, state_);
                gunnery::showPanel(machine_.screen, state_);
                co_return Stage::shotEntry;
            case Stage::shotEntry:
                if (watcher_ != nullptr) {
                    watcher_->entryAsked(state_);
                }
                // A computer side types its entry ahead, for the panel to read like a player's.
                if (opponent::playsSide(opponents_, state_.shooter)) {
                    opponent::typeEntry(machine_, opponents_, state_);
                }
                entry_ = co_await gunnery::enterShot(machine_, state_);
                // Taken after enterShot, since a misfire sets the wind to 1 there and the log
                // reads the wind from fired_.
                fired_ = state::firedShot(state_);
                co_return Stage::flight;
            case Stage::flight:
                co_return co_await flight();
            case Stage::landing:
                co_return landing();
            case Stage::turnEnd:
                if (watcher_ != nullptr) {
                    watcher_->turnEnded(state_);
                }
                co_return options_.windVaries ? Stage::windDraw : Stage::turnStart;
            case Stage::battleEnd:
                // Adds the fallen to the casualties and settles the shooter, so the log and the
                // watcher must follow it. The watcher hears of the turn here because a turn that
                // closes a battle skips the turnEnd stage.
                endBattle(machine_, state_, state_.shot, enemyDestroyed_, music_, drawing_);
                log_.end(state_);
                if (watcher_ != nullptr) {
                    watcher_->turnEnded(state_);
                }
                co_return Stage::replayQuestion;
            case Stage::replayQuestion:
                co_return co_await replayQuestion();
            case Stage::programEnd:
                break;
        }
        co_return Stage::programEnd;
    }

    Stage battleStart() {
        state::resetBattle(state_);
        // The ground and the base wind draw on the same random source, so swapping the two steps
        // would change the battle that a given seed produces.
        const battlefield::Terrain terrain = battlefield::generateTerrain(state_, random_);
        battlefield::drawBattlefield(machine_.screen, state_, terrain.leftPlateauEnd,
                                     terrain.rightPlateauStart);
        gunnery::drawBaseWind(state_, random_);
        log_.battle(state_, terrain);
        return Stage::windDraw;
    }

    machine::Task<Stage> flight() {
        outcome_ = co_await gunnery::flyShell(machine_, state_, entry_.launchAngle, entry_.launchSpeed);
        // flyShell finishes the flight even when the machine stops on the way, but the outcome is
        // then dropped without a log line.
        if (!machine_.running()) {
            co_return Stage::programEnd;
        }
        co_return flown();
    }

    Stage flown() {
        switch (outcome_) {
            case gunnery::ShotOutcome::leftScreen:
                log_.turn(state_, fired_, entry_, outcome_);
                return Stage::turnEnd;
            // Not logged yet: landing() digs the crater first, so that the logged heights include
            // it.
            case gunnery::ShotOutcome::groundHit:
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
        log_.turn(state_, fired_, entry_, outcome_);
        // A near miss can still win the battle. The turn is already logged as groundHit by then,
        // and the battle's end gets a line of its own.
        if (assessNearMiss(machine_.speaker, state_, state_.shot)) {
            enemyDestroyed_ = true;
            return Stage::battleEnd;
        }
        return Stage::turnEnd;
    }

    machine::Task<Stage> replayQuestion() {
        machine::Screen& screen = machine_.screen;
        screen.locate(2, 1);
        screen.printText(" AGAIN?", false);
        if (watcher_ != nullptr) {
            watcher_->replayAsked();
        }
        const machine::Answer answer =
            co_await machine::inputFields(machine_, "", 1, machine::FieldKind::text);
        if (!machine_.running()) {
            co_return Stage::programEnd;
        }
        const std::string_view typed = answer.text(0);
        // An empty answer means yes, and so does a lower-case n; only a capital N in first place
        // declines.
        bool another = typed.empty() || typed.front() != 'N';
        if (watcher_ != nullptr) {
            // The watcher's result replaces the typed answer, in either direction. The machine may
            // stop during this wait too, hence the second running() test below.
            another = co_await watcher_->anotherBattle(another);
        }
        if (!another || !machine_.running()) {
            co_return Stage::programEnd;
        }
        screen.printText("PLEASE WAIT 5 SECONDS", true);
        co_return Stage::battleStart;
    }

    machine::Machine& machine_;
    machine::RandomSource& random_;
    const state::GameOptions& options_;
    state::BattleState& state_;
    effects::MusicState& music_;
    effects::DrawingState& drawing_;
    const GameLog& log_;
    opponent::Opponents& opponents_;
    // May be null, so each call tests it first.
    CycleWatcher* watcher_;

    gunnery::ShotEntry entry_{};
    state::FiredShot fired_{};
    gunnery::ShotOutcome outcome_ = gunnery::ShotOutcome::leftScreen;
    // Read only in battleEnd; each path to that stage sets it first, so a value from an earlier
    // battle does no harm.
    bool enemyDestroyed_ = false;
};

}  // namespace

machine::Task<> runBattles(machine::Machine& machine, machine::RandomSource& random, Run& run) {
    // The cycle lives in this coroutine's frame and keeps references into run, so machine, random
    // and run must outlive the returned task.
    Cycle cycle(machine, random, run);
    co_await cycle.battles();
}

}  // namespace game
