// The same keys typed headless and in the window play the same game: one typing rule for both.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/battle_cycle.h"
#include "game/log_reading.h"
#include "game/run.h"
#include "game/start_up.h"
#include "hosts/headless/headless_host.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/typed_text.h"

namespace {

// Types a script as a player at the window does, with no key held: each character of a line is
// the text of one key press, as the desktop hands it to the window, then the Enter key.
class WindowTyping final : public machine::Host {
public:
    explicit WindowTyping(std::string_view script) {
        std::size_t at = 0;
        while (at < script.size()) {
            std::size_t end = at + 1;
            while (end < script.size() && (static_cast<unsigned char>(script[end]) & 0xC0U) == 0x80U) {
                ++end;
            }
            const std::string_view press = script.substr(at, end - at);
            if (press == "\n") {
                keys_.push_back({machine::Key::Kind::enter});
            } else {
                const std::vector<machine::Key> typed = machine::keysOfText(press, false);
                keys_.insert(keys_.end(), typed.begin(), typed.end());
            }
            at = end;
        }
    }

    std::optional<machine::Key> waitKey(const machine::Screen& /*screen*/) override {
        if (next_ >= keys_.size()) {
            return std::nullopt;
        }
        return keys_[next_++];
    }
    bool animationFrame(const machine::Screen& /*screen*/) override { return true; }
    bool pause(const machine::Screen& /*screen*/, int /*milliseconds*/) override { return true; }

private:
    std::vector<machine::Key> keys_;
    std::size_t next_ = 0;
};

// The game log of a whole run on this host.
std::vector<std::string> gameLog(machine::Host& host) {
    auto machine = std::make_unique<machine::Machine>(machine::MachineSettings{.fixedTime = "12:00:07"});
    const auto run = std::make_unique<game::Run>();
    const game_test::LogFile file;
    run->log = game::GameLog(file.file());
    machine::runToEnd(*machine, host, game::startUp(*machine, run->options, run->state, run->music));
    machine::runToEnd(*machine, host, game::runBattles(*machine, machine->random, *run));
    return file.lines();
}

// Lower-case letters where the game asks for capitals (the wind answer, the replay answer), and
// a letter and a character beyond ASCII inside shot entries; the last shot comes down on its own
// gun.
constexpr std::string_view kScript =
    "1\n\ny\n5\n45,100\n45,100\n45x,100\n60\xC3\xA9,80\n45,100\n30,90\n90,1\nn\n";

TEST(TypingAlike, TheSameKeysHeadlessAndInTheWindowPlayTheSameGame) {
    hosts::headless::HeadlessHost headless(kScript);
    WindowTyping window(kScript);
    const std::vector<std::string> headlessLog = gameLog(headless);
    const std::vector<std::string> windowLog = gameLog(window);
    EXPECT_EQ(headlessLog, windowLog);

    // The typed y made the wind vary and the typed n ended the run after one battle.
    const std::vector<std::string> turns = game_test::events(headlessLog, "turn");
    ASSERT_GE(turns.size(), 3U);
    std::set<std::string> winds;
    for (const std::string& turn : turns) {
        winds.insert(game_test::field(turn, "wind"));
    }
    EXPECT_GT(winds.size(), 1U) << "a steady wind: the y was not typed as Y";
    EXPECT_EQ(game_test::events(headlessLog, "battle").size(), 1U) << "the n was not typed as N";
    EXPECT_EQ(game_test::events(headlessLog, "end").size(), 1U);
}

}  // namespace
