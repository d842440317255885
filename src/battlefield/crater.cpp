// A shell landing on open ground: the tone, the hole, the lowered ground and its redraw.
#include "battlefield/crater.h"

#include <array>
#include <cstddef>

#include "effects/tones.h"
#include "machine/rounding.h"

namespace battlefield {

namespace {

constexpr int kGroundColour = 1;
constexpr int kSkyColour = 0;

// How much the ground at x + k sinks, for k = −3..3.
constexpr std::array<float, 7> kDepths = {1.0F, 2.0F, 3.5F, 4.0F, 3.5F, 2.0F, 1.0F};

// Every column is the rounding of its own value x + k, computed in single precision, so the fraction
// of x counts at each one. machine::nearest rounds an exact half away from zero, so a landing at a
// half never puts two of its offsets on one column.
int column(float value) {
    return machine::nearest(value);
}

float& heightAt(records::BattleState& state, int c) {
    return state.heights[static_cast<std::size_t>(c)];
}

// The screen row of the surface at a column, from the heights as they are now.
int surfaceRow(const records::BattleState& state, int c) {
    return machine::nearest(records::screenY(state.heights[static_cast<std::size_t>(c)]));
}

void lineToSurface(machine::Screen& screen, const records::BattleState& state, float at, int colour) {
    screen.lineTo(column(at), surfaceRow(state, column(at)), colour);
}

// From the pen on, the surface polyline through the columns of from, from + 1, ... up to last.
void surfaceOnwards(machine::Screen& screen, const records::BattleState& state, float from, float last,
                    int colour) {
    lineToSurface(screen, state, from, colour);
    for (float i = from; i <= last; i += 1.0F) {
        lineToSurface(screen, state, i, colour);
    }
}

}  // namespace

void digCrater(machine::Machine& machine, records::BattleState& state) {
    const float x = state.shot.shellX;
    const float y = state.shot.shellY;
    if (x < 6.0F || x > 314.0F) {
        return;
    }
    effects::craterTone(machine.speaker);

    machine::Screen& screen = machine.screen;
    screen.movePen(column(x - 3.0F), surfaceRow(state, column(x - 3.0F)));
    surfaceOnwards(screen, state, x - 2.0F, x + 3.0F, kSkyColour);

    if (195.0F - y > 186.0F) {
        return;
    }
    const int stampLeft = column(x - 6.0F);
    screen.putImageInverted(stampLeft, machine::nearest(195.0F - y), state.craterStamp);

    for (int k = -3; k <= 3; ++k) {
        heightAt(state, column(x + static_cast<float>(k))) -= kDepths[static_cast<std::size_t>(k + 3)];
    }

    float lo = x - 12.0F;
    float hi = x + 12.0F;
    if (lo < 1.0F) {
        lo = 1.0F;
    }
    if (hi > static_cast<float>(records::kColumns)) {
        hi = static_cast<float>(records::kColumns);
    }
    if (stampLeft < column(lo)) {
        // Deliberate: a landing just right of x = 6 stamps its hole into column 0, which the
        // redraw from column 1 would leave open, so the refill would pour through it into the whole
        // sky. The outline is closed there on the level of the left plateau, as the battlefield is
        // drawn.
        screen.movePen(stampLeft, surfaceRow(state, 1));
        screen.lineTo(column(lo), surfaceRow(state, column(lo)), kGroundColour);
    } else {
        screen.movePen(column(lo), surfaceRow(state, column(lo)));
    }
    surfaceOnwards(screen, state, lo + 1.0F, hi, kGroundColour);

    const float last = x + 2.0F;
    for (float i = x - 2.0F; i <= last; i += 1.0F) {
        const int c = column(i);
        const float h = heightAt(state, c);
        float firstSeedRow = 205.0F - h;
        if (firstSeedRow > 199.0F) {
            firstSeedRow = 199.0F;
        }
        screen.paint(c, machine::nearest(firstSeedRow), kGroundColour, kGroundColour);
        screen.paint(c, machine::nearest(201.0F - h), kGroundColour, kGroundColour);
    }
}

}  // namespace battlefield
