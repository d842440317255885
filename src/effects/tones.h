// The two short tones of a landing.
#pragma once

#include "platform/speaker.h"

namespace effects {

void craterTone(platform::Speaker& speaker);    // 179 Hz, 3 clock ticks
void nearMissTone(platform::Speaker& speaker);  // 179 Hz, 5 clock ticks

}  // namespace effects
