// The two short tones of a landing.
#pragma once

#include "machine/speaker.h"

namespace effects {

void craterTone(machine::Speaker& speaker);    // 179 Hz, 3 clock ticks
void nearMissTone(machine::Speaker& speaker);  // 179 Hz, 5 clock ticks

}  // namespace effects
