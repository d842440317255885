// The base wind of a battle and the whole, non-zero wind of each turn.
#include "gunnery/wind.h"

#include <cmath>
#include <cstdint>

namespace gunnery {

namespace {

constexpr std::uint8_t kLeftArrow = 27;
constexpr std::uint8_t kRightArrow = 26;

void setWind(state::BattleState& state, float wind) {
    state.wind = wind;
    state.windArrow = wind < 1.0F ? kLeftArrow : kRightArrow;
}

}  // namespace

void drawBaseWind(state::BattleState& state, machine::RandomSource& random) {
    const float u = random.randomUnit();
    state.baseWind = u * 100.0F - 50.0F;
}

void drawWind(const state::GameOptions& options, state::BattleState& state, machine::RandomSource& random) {
    const float spread = options.windSpread;
    for (;;) {
        const float u = random.randomUnit();
        const float v = 2.0F * u * spread - spread + state.baseWind;
        setWind(state, std::floor(v));
        if (state.wind != 0.0F) {
            return;
        }
        // A spread of at least 1 spans at least 2 mph, and the calm stretch [0, 1) is only 1 mph
        // wide, so each fresh draw gives a non-zero wind with a chance of at least one half.
        //
        // Deliberate: a narrower spread (the steady wind has none) can keep every draw in [0, 1),
        // and drawing again would never finish. There a calm turns at once into the gentlest
        // wind, 1 mph to the right, the same a misfire gives; a steady base wind in [0, 1)
        // leans that way already.
        if (!(spread >= 1.0F)) {
            setWind(state, 1.0F);
            return;
        }
    }
}

}  // namespace gunnery
