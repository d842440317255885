// Drawing macros: lines drawn from the graphics pen by short commands.
#pragma once

#include <string_view>

#include "platform/screen.h"

namespace effects {

// The colour the moves of a drawing macro draw in; kept from one macro to the next for the run.
struct DrawingState {
    int drawColour = 2;
};

void drawMacro(platform::Screen& screen, DrawingState& drawing, std::string_view text);

}  // namespace effects
