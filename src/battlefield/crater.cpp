// A shell landing on open ground: the tone, the hole, the lowered ground and its redraw.
#include "battlefield/crater.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "battlefield/ground.h"
#include "effects/tones.h"
#include "machine/line_pixels.h"
#include "machine/rounding.h"

namespace battlefield {

namespace {

constexpr int kSkyColour = 0;

// How much the ground at x + k sinks, for k = −3..3.
constexpr std::array<float, 7> kDepths = {1.0F, 2.0F, 3.5F, 4.0F, 3.5F, 2.0F, 1.0F};

// Every column is the rounding of its own value x + k, computed in single precision, so the fraction
// of x counts at each one. machine::nearest rounds an exact half away from zero, so a landing at a
// half never puts two of its offsets on one column.
int column(float value) {
    return machine::nearest(value);
}

void lineToSurface(machine::Screen& screen, const state::BattleState& state, float at, int colour) {
    screen.lineTo(column(at), surfaceRow(state, column(at)), colour);
}

// From the pen on, the surface polyline through the columns of from, from + 1, ... up to last.
void surfaceOnwards(machine::Screen& screen, const state::BattleState& state, float from, float last,
                    int colour) {
    lineToSurface(screen, state, from, colour);
    for (float i = from; i <= last; i += 1.0F) {
        lineToSurface(screen, state, i, colour);
    }
}

// The topmost pixel the redrawn outline put in each column of the screen, as the pen drew it.
class OutlineTops {
public:
    OutlineTops() { tops_.fill(kNone); }
    // Takes in the pixels of the line from (x0, y0) to (x1, y1).
    void line(int x0, int y0, int x1, int y1) {
        machine::forEachLinePixel(x0, y0, x1, y1, machine::kGraphicsWidth, machine::kScreenHeight,
                                  [this](int x, int y) {
                                      int& top = tops_[static_cast<std::size_t>(x)];
                                      top = std::min(top, y);
                                  });
    }
    // The row, or none when the outline has no pixel in the column.
    std::optional<int> at(int column) const {
        const int top = tops_[static_cast<std::size_t>(column)];
        return top == kNone ? std::nullopt : std::optional<int>(top);
    }

private:
    static constexpr int kNone = machine::kScreenHeight;
    std::array<int, machine::kGraphicsWidth> tops_{};
};

// The redraw of the outline as surfaceOnwards draws it from the pen at (x, y), taken into `tops`.
void outlineOnwards(OutlineTops& tops, const state::BattleState& state, int x, int y, float from,
                    float last) {
    const auto to = [&](float at) {
        const int c = column(at);
        const int row = surfaceRow(state, c);
        tops.line(x, y, c, row);
        x = c;
        y = row;
    };
    to(from);
    for (float i = from; i <= last; i += 1.0F) {
        to(i);
    }
}

// The columns and rows a crater can change: the stamp's block and the lowered columns from their
// old surface down to their new one.
struct Reach {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    // The lowered columns, and the highest row their old outline could reach: the old surface rows
    // of each and of its neighbours.
    int firstLowered = 0;
    int lastLowered = 0;
    int loweredTop = 0;
};

// Within the reach, ground above the surface rows of a column and its neighbours becomes
// background, and background from the column's own surface row down becomes ground. In a lowered
// column the ground above the redrawn outline's own topmost pixel there becomes background, up to
// where its old outline reached: what the hole did not blank of the old ground. The outline's
// pixels between stay as they are, as do pixels of other colours and the pen.
void settleToHeights(machine::Screen& screen, const state::BattleState& state, const Reach& reach,
                     const OutlineTops& outline) {
    const int penX = screen.penX();
    const int penY = screen.penY();
    const int left = std::max(reach.left, 1);
    const int right = std::min(reach.right, machine::kGraphicsWidth - 1);
    const int bottom = std::min(reach.bottom, machine::kScreenHeight - 1);
    for (int c = left; c <= right; ++c) {
        const int surface = surfaceRow(state, c);
        int steps = std::min({surface, surfaceRow(state, std::max(c - 1, 1)),
                              surfaceRow(state, std::min(c + 1, state::kColumns))});
        int top = reach.top;
        if (c >= reach.firstLowered && c <= reach.lastLowered && outline.at(c)) {
            steps = *outline.at(c);
            top = std::min(top, reach.loweredTop);
        }
        for (int row = std::max(top, 0); row <= bottom; ++row) {
            const int colour = screen.pixel(c, row);
            if (row < steps && colour == kGroundColour) {
                screen.plotPoint(c, row, kSkyColour);
            } else if (row >= surface && colour == kSkyColour) {
                screen.plotPoint(c, row, kGroundColour);
            }
        }
    }
    screen.movePen(penX, penY);
}

}  // namespace

void digCrater(machine::Machine& machine, state::BattleState& state) {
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
    const int stampTop = machine::nearest(195.0F - y);
    screen.putImageInverted(stampLeft, stampTop, state.craterStamp);

    Reach reach{std::min(stampLeft, column(x - 3.0F)),
                std::max(stampLeft + state.craterStamp.width - 1, column(x + 3.0F)), stampTop,
                stampTop + state.craterStamp.height - 1};
    for (int k = -3; k <= 3; ++k) {
        reach.top = std::min(reach.top, surfaceRow(state, column(x + static_cast<float>(k))));
    }
    reach.firstLowered = column(x - 3.0F);
    reach.lastLowered = column(x + 3.0F);
    reach.loweredTop = reach.top;
    for (int c = reach.firstLowered - 1; c <= reach.lastLowered + 1; ++c) {
        reach.loweredTop = std::min(reach.loweredTop, surfaceRow(state, std::clamp(c, 1, state::kColumns)));
    }
    for (int k = -3; k <= 3; ++k) {
        heightAt(state, column(x + static_cast<float>(k))) -= kDepths[static_cast<std::size_t>(k + 3)];
    }

    float lo = x - 12.0F;
    float hi = x + 12.0F;
    if (lo < 1.0F) {
        lo = 1.0F;
    }
    if (hi > static_cast<float>(state::kColumns)) {
        hi = static_cast<float>(state::kColumns);
    }
    for (int k = -3; k <= 3; ++k) {
        reach.bottom = std::max(reach.bottom, surfaceRow(state, column(x + static_cast<float>(k))));
    }
    OutlineTops outline;
    if (stampLeft < column(lo)) {
        // Deliberate: a landing just right of x = 6 stamps its hole into column 0, which the
        // redraw from column 1 would leave open, so the refill would pour through it into the whole
        // sky. The outline is closed there on the level of the left plateau, as the battlefield is
        // drawn.
        screen.movePen(stampLeft, surfaceRow(state, 1));
        outline.line(stampLeft, surfaceRow(state, 1), column(lo), surfaceRow(state, column(lo)));
        screen.lineTo(column(lo), surfaceRow(state, column(lo)), kGroundColour);
    } else {
        screen.movePen(column(lo), surfaceRow(state, column(lo)));
    }
    outlineOnwards(outline, state, column(lo), surfaceRow(state, column(lo)), lo + 1.0F, hi);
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

    // Deliberate: a shell that comes down several rows below the surface stamps its hole inside
    // solid ground, where neither fill reaches it, and leaves the ground between the old and the new
    // surface standing: the picture would no longer show the heights that later flights meet. The
    // columns the crater touched are settled to their heights, the lowered ones down to the new
    // outline's own pixels; a crater whose picture already shows its heights is left as it is,
    // pixel for pixel.
    settleToHeights(screen, state, reach, outline);
}

}  // namespace battlefield
