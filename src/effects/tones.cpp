// The two short tones of a landing: a crater dug and a near miss survived.
#include "effects/tones.h"

namespace effects {

namespace {
constexpr float kLandingToneHz = 179.0F;
}  // namespace

void craterTone(machine::Speaker& speaker) {
    speaker.tone(kLandingToneHz, 3.0F);
}

void nearMissTone(machine::Speaker& speaker) {
    speaker.tone(kLandingToneHz, 5.0F);
}

}  // namespace effects
