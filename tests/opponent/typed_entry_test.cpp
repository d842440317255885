// The computer's typed entry: its text, and launch values identical to what the panel makes of it.
#include "opponent/typed_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "gunnery/fire_control.h"
#include "hosts/headless/headless_host.h"
#include "machine/float_bits.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/number_text.h"

namespace {

using opponent::Entry;

struct TextCase {
    Entry entry;
    std::string_view text;
};

class EntryTexts : public testing::TestWithParam<TextCase> {};

TEST_P(EntryTexts, AreWhatAPlayerWouldType) {
    EXPECT_EQ(opponent::entryText(GetParam().entry).view(), GetParam().text);
}

// Tenths that are zero are dropped along with the point, so 450 becomes 45 and 1000 becomes 100,
// while a value below one keeps its leading zero: 5 becomes 0.5.
INSTANTIATE_TEST_SUITE_P(Entries, EntryTexts,
                         testing::Values(TextCase{{475, 1320}, "47.5,132"}, TextCase{{450, 1000}, "45,100"},
                                         TextCase{{100, 20}, "10,2"}, TextCase{{851, 4000}, "85.1,400"},
                                         TextCase{{5, 3}, "0.5,0.3"}));

// Every entry the computer can type, fed to the panel as typed keys, gives the panel the same
// launch values to the last bit, and is taken at the first asking.
TEST(TypedEntry, ThePanelMakesTheSameLaunchOfItsText) {
    std::mt19937 generator(20261218);
    // Both ranges are in tenths: angles from 0.1 to 90 degrees, speeds from 0.1 to 400. Neither
    // includes zero.
    std::uniform_int_distribution<int> angles(1, 900);
    std::uniform_int_distribution<int> speeds(1, 4000);
    std::string script;
    std::vector<Entry> entries;
    for (int i = 0; i < 400; ++i) {
        entries.push_back(Entry{angles(generator), speeds(generator)});
        script += std::string(opponent::entryText(entries.back()).view()) + "\n";
    }
    hosts::headless::HeadlessHost host(script);
    machine::Machine machine;
    machine.screen.setGraphicsMode();
    state::BattleState state;
    state::resetBattle(state);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The sides take turns because the launch values are worked out for a given side; the
        // panel learns it from the state, launchOf from its argument.
        const state::SideId shooter = i % 2 == 0 ? state::SideId::left : state::SideId::right;
        state.shooter = shooter;
        const gunnery::ShotEntry typed = machine::runToEnd(machine, host, gunnery::enterShot(machine, state));
        const opponent::Launch launch = opponent::launchOf(entries[i], shooter);
        // Stops at the first mismatch: if the panel had asked again, it would have used up the
        // next entry's line, and all later comparisons would be one line out.
        ASSERT_EQ(machine::bitsOf(typed.launchAngle), machine::bitsOf(launch.launchAngle))
            << opponent::entryText(entries[i]).view();
        ASSERT_EQ(machine::bitsOf(typed.launchSpeed), machine::bitsOf(launch.launchSpeed))
            << opponent::entryText(entries[i]).view();
        // Held in a variable so that the text lasts as long as the view taken of it.
        const opponent::EntryText line = opponent::entryText(entries[i]);
        const std::string_view text = line.view();
        // The part before the comma, 47.5 out of 47.5,132. Had the line been refused, the angle of
        // a later line would stand here.
        EXPECT_EQ(typed.typedAngle.view(), text.substr(0, text.find(',')))
            << "each line was taken at the first asking";
        EXPECT_NE(machine::leadingNumber(typed.typedAngle.view()), 0.0F);
        EXPECT_NE(machine::leadingNumber(typed.typedSpeed.view()), 0.0F);
    }
    EXPECT_TRUE(machine.running()) << "no line was left over or asked for twice";
}

}  // namespace
