// A computer side types its entry through the panel's own line input, and the line is seen
// by whoever watches the lines typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battlefield/terrain.h"
#include "gunnery/fire_control.h"
#include "hosts/headless/headless_host.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/random.h"
#include "opponent/opponents.h"
#include "support/shared_figures.h"

namespace {

class Lines final : public machine::LineObserver {
public:
    void lineEntered(std::string_view line) override { seen.emplace_back(line); }
    std::vector<std::string> seen;
};

TEST(Typing, TheComputersEntryIsReadByThePanelAtTheFirstAsking) {
    machine::Random random;
    random.seedRandom(5);
    state::BattleState state;
    state::resetBattle(state);
    battlefield::generateTerrain(state, random);
    state.wind = -12.0F;
    // The keyboard has a line of its own, which must be left for later.
    hosts::headless::HeadlessHost host("PLAYER");
    machine::Machine machine;
    machine.bios.writeKeyboardFlags(test_support::kCapsAndNumLock);
    machine.screen.setGraphicsMode();
    Lines lines;
    machine.lineObserver = &lines;
    opponent::Opponents opponents = opponent::makeOpponents(false, true, 4, 4, "09:30:00", {});
    ASSERT_FALSE(opponent::playsSide(opponents, state::SideId::left));
    ASSERT_TRUE(opponent::playsSide(opponents, state::SideId::right));
    state.shooter = state::SideId::right;

    opponent::typeEntry(machine, opponents, state);
    const gunnery::ShotEntry entry = machine::runToEnd(machine, host, gunnery::enterShot(machine, state));

    const opponent::RememberedShot& chosen = opponent::lastShot(opponents.gunners[1]);
    const std::string typed(opponent::entryText(chosen.entry).view());
    ASSERT_EQ(lines.seen, std::vector<std::string>{typed});
    const opponent::Launch launch = opponent::launchOf(chosen.entry, state::SideId::right);
    EXPECT_EQ(entry.launchAngle, launch.launchAngle);
    EXPECT_EQ(entry.launchSpeed, launch.launchSpeed);
    EXPECT_EQ(state::side(state, state::SideId::right).lastAngle,
              static_cast<float>(chosen.entry.angleTenths) / 10.0F);
    // Echoed on the entry row of side 2's panel, from column 26.
    std::string row;
    for (int column = 26; column < 26 + static_cast<int>(typed.size()); ++column) {
        row += static_cast<char>(machine.screen.characterAt(3, column));
    }
    EXPECT_EQ(row, typed);
    // The keyboard's own line comes next.
    const machine::Answer answer =
        machine::runToEnd(machine, host, machine::inputFields(machine, "", 1, machine::FieldKind::text));
    EXPECT_EQ(answer.text(0), "PLAYER");
    EXPECT_EQ(lines.seen.back(), "PLAYER");
}

}  // namespace
