// Drawing macros: lines drawn from the graphics pen by short commands.
#pragma once

#include <string_view>

#include "machine/screen.h"

namespace effects {

// The colour the moves of a drawing macro draw in; kept from one macro to the next for the run.
struct DrawingState {
    // Deliberate: colour 2, the burst's own colour, before any colour command. The burst macro sets
    // its colour only after its last move, so this value draws the first burst's outline; in colour 2
    // the outline holds the colour-2 fill and the first burst looks like every later one.
    int drawColour = 2;
};

void drawMacro(machine::Screen& screen, DrawingState& drawing, std::string_view text);

}  // namespace effects
