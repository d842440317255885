// A game over the network: the connection to the opponent, the session on the machine, their end.
#pragma once

#include <memory>
#include <string_view>

#include "app/command_line.h"
#include "app/play.h"
#include "game/cycle_watcher.h"
#include "machine/machine.h"
#include "machine/task.h"
#include "state/battle_state.h"

namespace app {

class NetworkGame {
public:
    // Opens the connection the command line asks for and greets the opponent: the host says where
    // it listens and waits for one; the joiner learns the run's time of day (the machine's clock
    // takes it) and its gun. None, with the reason on standard error, when the host cannot listen
    // or the joiner's --computer names the host's gun. The session's notes (an opponent gone
    // from a relay's room, and back) are shown with `showNote` too, where there is one.
    static machine::Task<std::unique_ptr<NetworkGame>> open(machine::Machine& machine,
                                                            const CommandLine& commandLine,
                                                            int keyMilliseconds, ShowNote showNote = {});
    ~NetworkGame();
    NetworkGame(const NetworkGame&) = delete;
    NetworkGame& operator=(const NetworkGame&) = delete;

    // The opponent has greeted and the game goes on; otherwise finish says why not.
    bool ready() const;
    // The session as the machine's key source and line observer; it passes every line on to
    // `record` (if any).
    machine::Inputs inputs(machine::LineObserver* record);
    int localSide() const;
    // After start-up: the host sends the run's time, options and answers; the joiner checks that its
    // answers gave the host's options. False when the game cannot go on.
    bool startedUp(const state::GameOptions& options);
    game::CycleWatcher& watcher();
    // Says goodbye and closes the connection. When the game ended early because of the opponent or
    // the connection, the reason goes to standard error and the screen, and the status is 3.
    PlayResult finish();

private:
    struct Parts;
    explicit NetworkGame(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace app
