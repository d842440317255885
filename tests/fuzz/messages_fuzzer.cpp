// Feeds arbitrary text to the network messages as a hostile host would send it.
//
// The whole input is read as one message: what the reader takes, the writer must write back as
// exactly the same text, within the longest message. Then the input's lines are the host's
// messages, one each, to a joining game that plays them to the end, its own turns typed from a
// fixed script: whatever comes, the game ends without a crash, a hang or a sanitizer report. The
// joiner takes the relay's word about its opponent, and is one back after its drop when the input
// tells it the run so far.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "game/battle_cycle.h"
#include "game/run.h"
#include "game/start_up.h"
#include "hosts/headless/headless_host.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "network/message.h"
#include "network/session.h"

namespace {

constexpr std::size_t kMostMessages = 400;

// The host's side of the connection: the input's lines, then the end.
class FuzzChannel final : public network::Channel {
public:
    std::deque<std::string> incoming;
    void send(const std::string& /*text*/) override {}
    connection::Received receive(std::chrono::milliseconds /*wait*/) override {
        if (incoming.empty()) {
            return {connection::Received::Kind::closed, "the input has ended"};
        }
        connection::Received message{connection::Received::Kind::message, std::move(incoming.front())};
        incoming.pop_front();
        return message;
    }
};

void checkWriterAgrees(std::string_view text) {
    network::ParseFault fault;
    const std::optional<network::Message> message = network::parseMessage(text, fault);
    if (!message) {
        if (fault.reason.empty()) {
            std::abort();
        }
        return;
    }
    const std::string written = network::formatMessage(*message);
    if (written != text || written.size() > network::kLongestMessage) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkWriterAgrees(input);

    FuzzChannel channel;
    for (std::size_t at = 0; at <= input.size() && channel.incoming.size() < kMostMessages;) {
        const std::size_t end = std::min(input.find('\n', at), input.size());
        channel.incoming.emplace_back(input.substr(at, end - at));
        at = end + 1;
    }
    std::string script;
    for (int turn = 0; turn < 12; ++turn) {
        script += "45,100\nY\n";
    }
    hosts::headless::HeadlessHost host(script);
    auto machine = std::make_unique<machine::Machine>();
    // Met through a relay; a joiner back after its drop when the host tells it the run so far.
    const bool returning = input.find("\nagain ") != std::string_view::npos;
    network::Session session(*machine, channel,
                             network::SessionSettings{false, 2, 0, nullptr, true, returning, {}});
    machine->keySource = &session;
    machine->lineObserver = &session;
    const std::optional<network::HostHello> hello = machine::runToEnd(*machine, host, session.greetHost());
    if (!hello) {
        return 0;
    }
    machine->clock = machine::Clock(hello->timeOfDay);
    auto run = std::make_unique<game::Run>();
    machine::runToEnd(*machine, host, game::startUp(*machine, run->options, run->state, run->music));
    if (!session.checkStartUp(run->options) || !machine->running()) {
        return 0;
    }
    run->watcher = &session;
    machine::runToEnd(*machine, host, game::runBattles(*machine, machine->random, *run));
    session.finish();
    return 0;
}
