// An angle and speed as the computer types them at its panel, and what the panel makes of them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "gunnery/fire_control.h"
#include "state/battle_state.h"

namespace opponent {

// Both values in tenths, as typed: the angle in degrees above the horizontal toward the enemy,
// the speed before the panel divides it by 10. Both are kept positive, so an entry is never 0.
struct Entry {
    int angleTenths = 0;
    int speedTenths = 0;
};

// The line a player would type for the entry, such as "47.5,132".
struct EntryText {
    std::array<char, 24> chars{};
    std::size_t length = 0;

    std::string_view view() const { return {chars.data(), length}; }
};

EntryText entryText(const Entry& entry);

// The launch values the panel hands to the flight for this entry typed by the given side:
// read back from the typed text exactly as the panel reads it.
using Launch = gunnery::Launch;
Launch launchOf(const Entry& entry, state::SideId side);

}  // namespace opponent
