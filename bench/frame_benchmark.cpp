// How long turning the 320×200 graphics screen into one frame's texture takes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "machine/frame.h"
#include "machine/screen.h"

namespace {

// A screen like a battle's: blue sky, cyan ground with a hill, both guns, a status row of text.
machine::Screen battleScreen() {
    machine::Screen screen;
    screen.setGraphicsMode();
    screen.setColours(1, 1);
    screen.movePen(0, 150);
    screen.lineTo(100, 150, 1);
    screen.lineTo(160, 60, 1);
    screen.lineTo(220, 150, 1);
    screen.lineTo(319, 150, 1);
    screen.paint(160, 199, 1, 1);
    screen.movePen(20, 140);
    screen.filledBoxTo(28, 149, 3);
    screen.movePen(292, 140);
    screen.filledBoxTo(300, 149, 3);
    screen.locate(1, 1);
    screen.printText("LEFT  99 MEN   WIND 12 MPH  RIGHT  99 MEN", false);
    return screen;
}

void renderGraphicsFrame(benchmark::State& state) {
    const machine::Screen screen = battleScreen();
    std::vector<std::uint32_t> pixels(
        static_cast<std::size_t>(machine::kGraphicsWidth * machine::kScreenHeight));
    for (auto _ : state) {
        machine::renderFrame(screen, pixels);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * machine::kGraphicsWidth * machine::kScreenHeight);
}
BENCHMARK(renderGraphicsFrame);

}  // namespace
