// The computer sides: their gunners, and their entries typed key by key at the panel.
#include "opponent/opponents.h"

namespace opponent {

namespace {

// Side numbers start at 1, so the left side must be 1 to match the left-first arrays.
std::size_t indexOf(state::SideId side) {
    return static_cast<std::size_t>(state::sideNumber(side) - 1);
}

}  // namespace

Opponents makeOpponents(bool left, bool right, int leftSkill, int rightSkill, std::string_view timeOfDay,
                        TypingPace pace) {
    Opponents opponents;
    opponents.computer = {left, right};
    // Both sides get a gunner, even one a person plays; only `computer` tells them apart.
    opponents.gunners = {makeGunner(leftSkill, state::SideId::left, timeOfDay),
                         makeGunner(rightSkill, state::SideId::right, timeOfDay)};
    opponents.pace = pace;
    return opponents;
}

bool playsSide(const Opponents& opponents, state::SideId side) {
    return opponents.computer[indexOf(side)];
}

void typeEntry(machine::Machine& machine, Opponents& opponents, const state::BattleState& state) {
    // Call once per turn: choosing draws random numbers and records the shot as fired.
    const Entry entry = chooseEntry(opponents.gunners[indexOf(state.shooter)], state);
    const EntryText text = entryText(entry);
    int pause = opponents.pace.thinkingMilliseconds;
    for (const char c : text.view()) {
        const machine::Key key{machine::Key::Kind::character, static_cast<std::uint8_t>(c), false};
        machine.typeAhead({key, pause});
        // Only the first key carries the thinking pause: "47.5,132" waits once to think, then
        // eight key pauses, Enter's included.
        pause = opponents.pace.keyMilliseconds;
    }
    machine.typeAhead({machine::Key{machine::Key::Kind::enter, 0, false}, pause});
}

}  // namespace opponent
