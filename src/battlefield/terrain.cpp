// New ground for a battle: the plateaus, the guns and the hill or slope between them.
#include "battlefield/terrain.h"

#include <cmath>
#include <cstddef>

#include "battlefield/ground.h"
#include "machine/exact_trig.h"

namespace battlefield {

namespace {

using state::BattleState;

// The whole-number part of v, kept within lowest..highest.
//
// Deliberate: for draws within a few units in the last place of 1, single-precision rounding of
// u × 60 + 53 and the like can land exactly on the next whole number (113 instead of at most 112).
// Holding every whole result in its range keeps the plateaus, the guns and the peak where they
// belong for every number the generator can return; for all other draws the clamp changes nothing.
int wholeWithin(float v, int lowest, int highest) {
    const float whole = std::floor(v);
    if (whole < static_cast<float>(lowest)) {
        return lowest;
    }
    if (whole > static_cast<float>(highest)) {
        return highest;
    }
    return static_cast<int>(whole);
}

// Half a cosine wave over columns first..last: the phase grows by step before each column.
void halfWave(BattleState& state, int first, int last, float startPhase, float step, float amplitude,
              float base) {
    float phase = startPhase;
    for (int x = first; x <= last; ++x) {
        phase = phase + step;
        heightAt(state, x) = machine::exactCos(phase * state::degreesToRadians) * amplitude + base;
    }
}

}  // namespace

Terrain generateTerrain(BattleState& state, machine::RandomSource& random) {
    Terrain terrain;
    int drawn = 0;
    auto draw = [&]() {
        const float u = random.randomUnit();
        terrain.draws[static_cast<std::size_t>(drawn)] = u;
        ++drawn;
        return u;
    };

    const int leftEnd = wholeWithin(draw() * 60.0F + 53.0F, 53, 112);
    const int rightStart = wholeWithin(draw() * 60.0F + 198.0F, 198, 257);
    terrain.leftPlateauEnd = leftEnd;
    terrain.rightPlateauStart = rightStart;

    const auto leftEndF = static_cast<float>(leftEnd);
    const auto rightStartF = static_cast<float>(rightStart);
    const int leftGun = wholeWithin((leftEndF - 20.0F) * draw() + 20.0F, 20, leftEnd - 1);
    const int rightGun = wholeWithin((300.0F - rightStartF) * draw() + rightStartF, rightStart, 299);
    state::side(state, state::SideId::left).gunX = static_cast<float>(leftGun);
    state::side(state, state::SideId::right).gunX = static_cast<float>(rightGun);

    float leftHeight = draw() * 98.0F + 2.0F;
    float rightHeight = draw() * 98.0F + 2.0F;
    if (leftHeight == rightHeight) {
        leftHeight = 15.0F;
        rightHeight = 15.0F;
    } else if (leftHeight < rightHeight) {
        rightHeight = 15.0F - leftHeight + rightHeight;
        leftHeight = 15.0F;
    } else {
        leftHeight = 15.0F - rightHeight + leftHeight;
        rightHeight = 15.0F;
    }

    for (int x = 1; x <= leftEnd; ++x) {
        heightAt(state, x) = leftHeight;
    }
    for (int x = rightStart; x <= state::kColumns; ++x) {
        heightAt(state, x) = rightHeight;
    }

    const int peakX = wholeWithin(std::floor(draw() * (rightStartF - leftEndF - 20.0F)) + leftEndF + 10.0F,
                                  leftEnd + 10, rightStart - 11);
    // Deliberate: u × 90 + 50 rounds to 140 for the largest draw; the peak stays below 140.
    const float peakHeight = std::fmin(draw() * 90.0F + 50.0F, std::nextafter(140.0F, 0.0F));
    heightAt(state, peakX) = peakHeight;

    const float leftAmplitude = (heightAt(state, peakX) - heightAt(state, 1)) * 0.5F;
    const float rightAmplitude = (heightAt(state, peakX) - heightAt(state, state::kColumns)) * 0.5F;

    if (leftAmplitude * rightAmplitude >= 0.0F) {
        halfWave(state, leftEnd + 1, peakX - 1, -180.0F, 180.0F / static_cast<float>(peakX - leftEnd + 1),
                 leftAmplitude, leftAmplitude + heightAt(state, 1));
        halfWave(state, peakX + 1, rightStart - 1, 0.0F, 180.0F / static_cast<float>(rightStart - peakX + 1),
                 rightAmplitude, rightAmplitude + heightAt(state, state::kColumns));
    } else {
        const float slopeAmplitude = (heightAt(state, 1) - heightAt(state, state::kColumns)) * 0.5F;
        halfWave(state, leftEnd + 1, rightStart - 1, 0.0F,
                 180.0F / static_cast<float>(rightStart - leftEnd + 1), slopeAmplitude,
                 slopeAmplitude + heightAt(state, state::kColumns));
    }
    return terrain;
}

}  // namespace battlefield
