// Feeds arbitrary keystroke text to a headless game and plays it to the end of the keys.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "effects/drawing_macro.h"
#include "effects/music.h"
#include "game/battle_cycle.h"
#include "game/battle_state.h"
#include "game/game_log.h"
#include "game/start_up.h"
#include "platform/headless/headless_host.h"
#include "platform/machine.h"

namespace {

// The records of one run are large; each input gets fresh ones without touching the heap per turn.
struct Run {
    game::GameOptions options;
    game::BattleState state;
    effects::MusicState music;
    effects::DrawingState drawing;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    platform::HeadlessHost host(script);
    platform::MachineSettings settings;
    settings.fixedTime = "12:00:07";
    auto machine = std::make_unique<platform::Machine>(host, settings);
    machine->speaker.setDevice(&host);
    auto run = std::make_unique<Run>();
    game::GameLog log;
    game::startUp(*machine, run->options, run->state, run->music);
    if (machine->running()) {
        game::runBattles(*machine, run->options, run->state, run->music, run->drawing, log);
    }
    return 0;
}
