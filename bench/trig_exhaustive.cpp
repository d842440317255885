// Checks the game's sine and cosine for every one of the 2^32 floats against MPFR, in parallel.
//
//   trig_exhaustive [THREADS]
//
// MPFR gives sin and cos of each magnitude correctly rounded to single precision (subnormals
// included); both signs of it are checked, and every infinity and NaN must give NaN. Prints the
// mismatches (the first few in full) and the time taken; exits non-zero on any mismatch.
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine/exact_trig.h"
#include "machine/float_bits.h"

namespace {

using machine::bitsOf;
using machine::floatOf;

// MPFR's ternary of a result out of the combined one that mpfr_sin_cos returns.
int ternaryOf(int code) {
    return code == 0 ? 0 : (code == 1 ? 1 : -1);
}

struct Tally {
    std::atomic<std::uint64_t> mismatches{0};
    std::mutex printing;
};

void report(Tally& tally, const char* name, float x, float got, float want) {
    const std::uint64_t seen = tally.mismatches.fetch_add(1);
    if (seen < 20) {
        const std::lock_guard<std::mutex> lock(tally.printing);
        std::printf("%s(%a): got %a, exact %a\n", name, static_cast<double>(x), static_cast<double>(got),
                    static_cast<double>(want));
    }
}

void check(float x, float gotSin, float wantSin, float gotCos, float wantCos, Tally& tally) {
    if (bitsOf(gotSin) != bitsOf(wantSin)) {
        report(tally, "sin", x, gotSin, wantSin);
    }
    if (bitsOf(gotCos) != bitsOf(wantCos)) {
        report(tally, "cos", x, gotCos, wantCos);
    }
}

// Magnitudes first..last (bits of non-negative finite floats), each with both signs.
void checkMagnitudes(std::uint32_t first, std::uint32_t last, Tally& tally,
                     std::atomic<std::uint64_t>& done) {
    mpfr_set_emin(-148);
    mpfr_set_emax(128);
    mpfr_t x;
    mpfr_t s;
    mpfr_t c;
    mpfr_init2(x, 24);
    mpfr_init2(s, 24);
    mpfr_init2(c, 24);
    for (std::uint32_t bits = first; bits <= last; ++bits) {
        const float value = floatOf(bits);
        mpfr_set_flt(x, value, MPFR_RNDN);
        const int code = mpfr_sin_cos(s, c, x, MPFR_RNDN);
        mpfr_subnormalize(s, ternaryOf(code & 3), MPFR_RNDN);
        mpfr_subnormalize(c, ternaryOf(code >> 2), MPFR_RNDN);
        const float wantSin = mpfr_get_flt(s, MPFR_RNDN);
        const float wantCos = mpfr_get_flt(c, MPFR_RNDN);
        check(value, machine::exactSin(value), wantSin, machine::exactCos(value), wantCos, tally);
        const float negative = -value;
        check(negative, machine::exactSin(negative), -wantSin, machine::exactCos(negative), wantCos, tally);
        if ((bits & 0xFFFFFU) == 0) {
            done.fetch_add(0x100000U);
        }
    }
    mpfr_clears(x, s, c, static_cast<mpfr_ptr>(nullptr));
    mpfr_free_cache();
}

// Every infinity and NaN, of either sign, gives NaN.
void checkNotFinite(Tally& tally) {
    for (std::uint64_t bits = 0x7F800000U; bits <= 0xFFFFFFFFU;
         bits += (bits == 0x7FFFFFFFU ? 0x7F800001U : 1U)) {
        const float x = floatOf(static_cast<std::uint32_t>(bits));
        const float sine = machine::exactSin(x);
        const float cosine = machine::exactCos(x);
        if (sine == sine || cosine == cosine) {
            report(tally, "sin/cos of a non-finite", x, sine == sine ? sine : cosine, floatOf(0x7FC00000U));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned threads = argc > 1 ? static_cast<unsigned>(std::stoul(argv[1]))
                                      : std::max(1U, std::thread::hardware_concurrency());
    const auto start = std::chrono::steady_clock::now();
    Tally tally;
    std::atomic<std::uint64_t> done{0};

    constexpr std::uint32_t kFiniteMagnitudes = 0x7F800000U;  // 0 up to the largest finite float
    constexpr std::uint32_t kChunk = 1U << 20U;
    std::atomic<std::uint32_t> nextChunk{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&]() {
            for (;;) {
                const std::uint32_t chunk = nextChunk.fetch_add(1);
                const std::uint64_t first = static_cast<std::uint64_t>(chunk) * kChunk;
                if (first >= kFiniteMagnitudes) {
                    return;
                }
                const std::uint64_t last = std::min<std::uint64_t>(first + kChunk, kFiniteMagnitudes) - 1;
                checkMagnitudes(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last), tally,
                                done);
            }
        });
    }
    checkNotFinite(tally);
    for (std::thread& worker : workers) {
        worker.join();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t mismatches = tally.mismatches.load();
    std::printf("checked all 4294967296 floats, sin and cos, on %u threads in %.1f s: mismatches=%" PRIu64
                "\n",
                threads, seconds, mismatches);
    return mismatches == 0 ? 0 : 1;
}
