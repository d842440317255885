// How long the window's own scaling of one 320×200 frame into the window's box takes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "hosts/sdl/scaler.h"

namespace {

// A frame of a battle's four colours in bands, so that every source row differs from the next.
std::vector<std::uint32_t> battleFrame() {
    constexpr std::uint32_t kColours[] = {0xFF0000AAU, 0xFF55FFFFU, 0xFFFF55FFU, 0xFFFFFFFFU};
    std::vector<std::uint32_t> frame(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            frame[static_cast<std::size_t>(y * 320 + x)] = kColours[(x / 7 + y) % 4];
        }
    }
    return frame;
}

// The whole box, as after the window was resized or a new screen was drawn.
void scaleWholeFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<std::uint32_t> frame = battleFrame();
    std::vector<std::uint32_t> box(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    hosts::sdl::Scaler scaler;
    scaler.prepare(320, 200, width, height);
    for (auto _ : state) {
        scaler.scale(frame, box.data(), width);
        benchmark::DoNotOptimize(box.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(box.size() * sizeof(std::uint32_t)));
}
BENCHMARK(scaleWholeFrame)
    ->Args({960, 720})
    ->Args({1440, 1080})
    ->Args({2880, 2160})
    ->Unit(benchmark::kMicrosecond);

// One step of a flight: the shell's old and new dot lie in two neighbouring rows.
void scaleFlightStep(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<std::uint32_t> frame = battleFrame();
    std::vector<std::uint32_t> box(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    hosts::sdl::Scaler scaler;
    scaler.prepare(320, 200, width, height);
    scaler.scale(frame, box.data(), width);
    for (auto _ : state) {
        scaler.scaleRows(frame, box.data(), width, 80, 81);
        benchmark::DoNotOptimize(box.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(scaleFlightStep)
    ->Args({960, 720})
    ->Args({1440, 1080})
    ->Args({2880, 2160})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
