// How long the game's own work takes: one step of a shell's flight, one crater, one battlefield.
#include <benchmark/benchmark.h>

#include <memory>

#include "battlefield/battlefield_drawing.h"
#include "battlefield/crater.h"
#include "battlefield/terrain.h"
#include "gunnery/shell_step.h"
#include "machine/machine.h"
#include "state/battle_state.h"

namespace {

constexpr int kShellColour = 3;

// A battle as it stands before its first shot: the ground of one seed drawn, the crater stamp a
// 13 × 13 square of colour 3 as start-up captures it.
struct Battle {
    Battle() {
        machine.random.seedRandom(7);
        machine.screen.setGraphicsMode();
        machine.screen.setColours(1, 1);
        machine.screen.movePen(0, 0);
        machine.screen.boxTo(14, 14, kShellColour);
        machine.screen.paint(1, 1, kShellColour, kShellColour);
        state.craterStamp = machine.screen.captureImage(1, 1, 13, 13);
        state.shooter = state::SideId::left;
        state.wind = 5.0F;
        terrain = battlefield::generateTerrain(state, machine.random);
        battlefield::drawBattlefield(machine.screen, state, terrain.leftPlateauEnd,
                                     terrain.rightPlateauStart);
        battlefield::drawGuns(machine.screen, state);
    }

    machine::Machine machine;
    state::BattleState state;
    battlefield::Terrain terrain;
};

// One step of a drawn flight: the shell moved, the old dot erased and the new one plotted. A shot
// of 45 degrees at speed 100 from the left gun; when it ends, the next one starts.
void flightStep(benchmark::State& bench) {
    const auto battle = std::make_unique<Battle>();
    state::BattleState& state = battle->state;
    machine::Screen& screen = battle->machine.screen;
    const float gunX = state::side(state, state::SideId::left).gunX;
    gunnery::launchShell(state.shot, state.heights, gunX, 45.0F, 10.0F);
    for (auto _ : bench) {
        const gunnery::ShellStep step = gunnery::stepShell(state.shot, state.heights, state.wind);
        if (step.erases) {
            screen.erasePoint(step.erased.x, step.erased.y);
        }
        if (step.plots) {
            screen.plotPoint(step.plotted.x, step.plotted.y, kShellColour);
        }
        if (step.result != gunnery::StepResult::flying) {
            gunnery::launchShell(state.shot, state.heights, gunX, 45.0F, 10.0F);
        }
        benchmark::DoNotOptimize(state.shot);
    }
}
BENCHMARK(flightStep);

// One crater dug into the middle of the field, each time into the same fresh battlefield.
void crater(benchmark::State& bench) {
    const auto fresh = std::make_unique<Battle>();
    fresh->state.shot.shellX = 160.4F;
    fresh->state.shot.shellY = fresh->state.heights[160];
    const auto battle = std::make_unique<Battle>();
    for (auto _ : bench) {
        bench.PauseTiming();
        battle->state = fresh->state;
        battle->machine.screen = fresh->machine.screen;
        bench.ResumeTiming();
        battlefield::digCrater(battle->machine, battle->state);
        benchmark::ClobberMemory();
    }
    if (!(battle->state.heights[160] < fresh->state.heights[160])) {
        bench.SkipWithError("the landing dug no crater");
    }
}
BENCHMARK(crater);

// The whole battlefield of a battle: the screen cleared, the ground's outline drawn and filled.
void battlefieldDrawing(benchmark::State& bench) {
    const auto battle = std::make_unique<Battle>();
    for (auto _ : bench) {
        battlefield::drawBattlefield(battle->machine.screen, battle->state, battle->terrain.leftPlateauEnd,
                                     battle->terrain.rightPlateauStart);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(battlefieldDrawing);

}  // namespace
