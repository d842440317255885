// The game's correctly rounded sine and cosine beside the C library's sinf and cosf, per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "machine/exact_trig.h"

namespace {

// Both argument sets have this size and are filled before the timed loop starts, so making them
// costs the measured calls nothing.
constexpr std::size_t kArguments = 4096;

// Arguments as the game makes them (angles of a few turns in radians), or random floats of every
// exponent.
std::vector<float> gameArguments() {
    // A fixed seed gives the exact and the library function the same angles, so their times
    // compare like with like.
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> degrees(-360.0F, 360.0F);
    std::vector<float> arguments(kArguments);
    for (float& x : arguments) {
        // Degrees to radians: 360 becomes about 6.2832, so the arguments span one full turn either
        // way.
        x = degrees(generator) * 0.0174532924F;
    }
    return arguments;
}

std::vector<float> anyArguments() {
    std::mt19937 generator(2);
    std::vector<float> arguments;
    while (arguments.size() < kArguments) {
        const auto bits = static_cast<std::uint32_t>(generator());
        float x = 0.0F;
        std::memcpy(&x, &bits, sizeof x);
        // An infinity or a NaN minus itself is NaN, which fails this test, so only finite floats
        // are kept and the loop draws again until the set is full.
        if (x - x == 0.0F) {
            arguments.push_back(x);
        }
    }
    return arguments;
}

// The arguments are walked in a ring, index 4095 being followed by 0, and must not be empty
// because the wrap divides by their count. DoNotOptimize keeps the call from being dropped for its
// unused result.
template <typename Function>
void run(benchmark::State& state, const std::vector<float>& arguments, Function function) {
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(function(arguments[i]));
        i = (i + 1) % arguments.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void exactSinGameAngles(benchmark::State& state) {
    run(state, gameArguments(), machine::exactSin);
}
void libmSinfGameAngles(benchmark::State& state) {
    // The lambda picks the float overload; std::sin alone is an overloaded name from which
    // Function could not be deduced.
    run(state, gameArguments(), [](float x) { return std::sin(x); });
}
void exactCosGameAngles(benchmark::State& state) {
    run(state, gameArguments(), machine::exactCos);
}
void libmCosfGameAngles(benchmark::State& state) {
    run(state, gameArguments(), [](float x) { return std::cos(x); });
}
void exactSinAnyFloat(benchmark::State& state) {
    run(state, anyArguments(), machine::exactSin);
}
void libmSinfAnyFloat(benchmark::State& state) {
    run(state, anyArguments(), [](float x) { return std::sin(x); });
}
void exactCosAnyFloat(benchmark::State& state) {
    run(state, anyArguments(), machine::exactCos);
}
void libmCosfAnyFloat(benchmark::State& state) {
    run(state, anyArguments(), [](float x) { return std::cos(x); });
}

BENCHMARK(exactSinGameAngles);
BENCHMARK(libmSinfGameAngles);
BENCHMARK(exactCosGameAngles);
BENCHMARK(libmCosfGameAngles);
BENCHMARK(exactSinAnyFloat);
BENCHMARK(libmSinfAnyFloat);
BENCHMARK(exactCosAnyFloat);
BENCHMARK(libmCosfAnyFloat);

}  // namespace
