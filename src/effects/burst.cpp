// The burst of a destroyed gun: a point, the outline of teeth and a solid fill.
#include "effects/burst.h"

#include "platform/rounding.h"

namespace effects {

namespace {
constexpr int kBurstColour = 2;
}  // namespace

void drawBurst(platform::Screen& screen, DrawingState& drawing, float shellX, float shellY) {
    const int x0 = platform::nearest(shellX);
    screen.plotPoint(x0, platform::nearest(200.0F - shellY), kBurstColour);
    drawMacro(screen, drawing, burstMacro);
    // The pixel just above the impact pixel lies inside the outline.
    screen.paint(x0, platform::nearest(199.0F - shellY), kBurstColour, kBurstColour);
}

}  // namespace effects
