// Feeds arbitrary keystroke text to a headless game and plays it to the end of the keys.
//
// An input whose first byte is 1 to 11 has two bytes of settings: bits 0-1 of the first the
// computer sides (bit 0 the left, bit 1 the right), the second their skill (1..5). From 4 to 7 the
// start-up questions are answered before the input is typed (black, steady wind), from 8 to 11
// likewise with a varying wind of the second byte's difficulty, so that such inputs spend their
// time in battles; their sound is rendered only when bit 7 of the second byte is set, since
// rendering it a sample at a time is most of the cost of a short input. The rest is typed; the
// computer's sides play their first turn when bit 6 of the second byte is set, and the script
// types for them after it (or from the start). Any other input
// is typed whole, by two players, with its sound rendered.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/battle_cycle.h"
#include "game/cycle_watcher.h"
#include "game/run.h"
#include "game/start_up.h"
#include "hosts/headless/headless_host.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "opponent/opponents.h"

namespace {

// A computer turn works out many flights to aim (several milliseconds in a release build, ten or
// twenty times that here): so that inputs go by at a hundred a second or more, an input gets one
// computer turn when bit 6 of its second byte asks for it and none otherwise, and then its script
// types for the computer's sides as well.
// Hands the computer's sides over to the script once they have had their turns.
class ComputerBudget final : public game::CycleWatcher {
public:
    ComputerBudget(opponent::Opponents& opponents, int turns) : opponents_(opponents), allowed_(turns) {}
    void entryAsked(const state::BattleState& state) override {
        if (opponent::playsSide(opponents_, state.shooter) && ++turns_ > allowed_) {
            opponents_.computer = {false, false};
        }
    }
    void turnEnded(const state::BattleState& /*state*/) override {}
    void replayAsked() override {}
    machine::Task<bool> anotherBattle(bool wanted) override { co_return wanted; }

private:
    opponent::Opponents& opponents_;
    int allowed_;
    int turns_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    int computers = 0;
    int skill = 1;
    std::string script;
    bool sound = true;
    int computerTurns = 0;
    if (input.size() >= 2 && input[0] >= 1 && input[0] <= 11) {
        const int settings = input[0];
        computers = settings & 3;
        skill = static_cast<unsigned char>(input[1]) % 5 + 1;
        sound = (static_cast<unsigned char>(input[1]) & 0x80U) != 0;
        computerTurns = (static_cast<unsigned char>(input[1]) & 0x40U) != 0 ? 1 : 0;
        if (settings >= 8) {
            script = "1\n\nY\n" + std::to_string(skill) + "\n";
        } else if (settings >= 4) {
            script = "1\n\nN\n";
        }
        input.remove_prefix(2);
    }
    script += input;
    hosts::headless::HeadlessHost host(script);
    machine::MachineSettings settings;
    settings.fixedTime = "12:00:07";
    auto machine = std::make_unique<machine::Machine>(settings);
    if (sound) {
        machine->speaker.setDevice(&host);
    }
    auto run = std::make_unique<game::Run>();
    run->opponents = opponent::makeOpponents((computers & 1) != 0, (computers & 2) != 0, skill, skill,
                                             *settings.fixedTime, opponent::TypingPace{});
    ComputerBudget budget(run->opponents, computerTurns);
    run->watcher = &budget;
    machine::runToEnd(*machine, host, game::startUp(*machine, run->options, run->state, run->music));
    if (machine->running()) {
        machine::runToEnd(*machine, host, game::runBattles(*machine, machine->random, *run));
    }
    return 0;
}
