// A build without games over the network (the web page, for now): asking for one is refused.
#include <cstdio>

#include "app/network_game.h"

namespace app {

namespace {

// Never reached: no game over the network is ever opened here.
class NoWatcher final : public game::CycleWatcher {
public:
    void entryAsked(const records::BattleState& /*state*/) override {}
    void turnEnded(const records::BattleState& /*state*/) override {}
    void replayAsked() override {}
    bool anotherBattle(bool wanted) override { return wanted; }
};

}  // namespace

struct NetworkGame::Parts {
    NoWatcher watcher;
};

NetworkGame::NetworkGame(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

NetworkGame::~NetworkGame() = default;

std::unique_ptr<NetworkGame> NetworkGame::open(machine::Machine& /*machine*/,
                                               const CommandLine& /*commandLine*/, int /*keyMilliseconds*/) {
    std::fprintf(stderr, "shellduel: this build plays no games over the network\n");
    return nullptr;
}

void NetworkGame::attach(machine::LineObserver* /*record*/) {}

int NetworkGame::localSide() const {
    return 1;
}

bool NetworkGame::ready() const {
    return false;
}

bool NetworkGame::startedUp(const records::GameOptions& /*options*/) {
    return false;
}

game::CycleWatcher& NetworkGame::watcher() {
    return parts_->watcher;
}

PlayResult NetworkGame::finish() {
    return PlayResult{};
}

}  // namespace app
