// The burst of a destroyed gun: a point, the outline of teeth and a solid fill.
#include "effects/burst.h"

#include "machine/rounding.h"

namespace effects {

namespace {
constexpr int kBurstColour = 2;
}  // namespace

void drawBurst(machine::Screen& screen, DrawingState& drawing, float shellX, float shellY) {
    const int x0 = machine::nearest(shellX);
    screen.plotPoint(x0, machine::nearest(200.0F - shellY), kBurstColour);
    drawMacro(screen, drawing, burstMacro);
    // The pixel just above the impact pixel lies inside the outline.
    screen.paint(x0, machine::nearest(199.0F - shellY), kBurstColour, kBurstColour);
}

}  // namespace effects
