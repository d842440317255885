// The burst of a destroyed gun.
#pragma once

#include <string_view>

#include "effects/drawing_macro.h"
#include "machine/screen.h"

namespace effects {

inline constexpr std::string_view burstMacro = "H15E2F2E2F2E2F2E2F2E2F2E2F2E2F2E2F2G16C2";

// A solid colour-2 triangle of teeth at the shell's last position (height above the bottom).
void drawBurst(machine::Screen& screen, DrawingState& drawing, float shellX, float shellY);

}  // namespace effects
