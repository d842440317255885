// A short fingerprint of a battle: FNV-1a over the bits of its numbers in a fixed order.
#include "network/digest.h"

#include <cstring>

namespace network {

namespace {

// Each number goes in as a 32-bit word, mixed one byte at a time with the lowest first by
// shifting, so the byte order of the machine plays no part. battleDigest feeds a single running
// hash, which makes the sequence of its calls part of the result: a field moved, added or left out
// gives another digest.
class Fnv1a {
public:
    void add(std::uint32_t word) {
        for (int byte = 0; byte < 4; ++byte) {
            hash_ ^= (word >> static_cast<unsigned>(byte * 8)) & 0xFFU;
            hash_ *= 0x100000001B3ULL;
        }
    }
    void add(float value) {
        std::uint32_t bits = 0;
        // Copies the bits instead of converting the value: 0.0F and -0.0F compare equal but differ
        // here.
        std::memcpy(&bits, &value, sizeof bits);
        add(bits);
    }
    void add(int value) { add(static_cast<std::uint32_t>(value)); }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

}  // namespace

std::uint64_t battleDigest(const state::BattleState& state) {
    Fnv1a hash;
    for (const float height : state.heights) {
        hash.add(height);
    }
    for (const state::Side& side : state.sides) {
        hash.add(side.gunX);
        hash.add(side.men);
        hash.add(side.casualties);
        hash.add(side.lastAngle);
        hash.add(side.lastSpeed);
    }
    hash.add(state::sideNumber(state.shooter));
    hash.add(state.baseWind);
    hash.add(state.wind);
    hash.add(static_cast<int>(state.windArrow));
    hash.add(state.nearMissKill ? 1 : 0);
    const state::Shot& shot = state.shot;
    for (const float value : {shot.x0, shot.y0, shot.vx, shot.vy, shot.t, shot.shellX, shot.shellY}) {
        hash.add(value);
    }
    return hash.value();
}

}  // namespace network
