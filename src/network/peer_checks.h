// What the opponent sends, held to the protocol as it comes, apart from whose turn it is to type.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "network/message.h"

namespace network {

// The opponent's greeting in its turn, its lines in order, in time and not too far ahead, its turns
// in order with the same digests as this machine's, and nothing after its goodbye. The first fault
// is kept, with the goodbye it earns; whoever holds the checks ends the game on it.
class PeerChecks {
public:
    struct Fault {
        std::string reason;  // in one line for the player
        Farewell farewell = Farewell::fault;
    };

    // The host expects the joiner's greeting, the joiner the host's.
    explicit PeerChecks(bool host) : host_(host) {}

    // One message as it came from the opponent.
    void take(const std::string& text);
    // This machine has ended its next turn with this digest; the opponent's of the same turn must
    // match it, whichever comes first.
    void ownTurnEnded(std::uint64_t digest);

    const std::optional<Fault>& fault() const { return fault_; }
    bool greeted() const { return greeted_; }
    const std::optional<HostHello>& hostHello() const { return hostHello_; }
    const std::optional<Farewell>& farewell() const { return farewell_; }
    long long ownTurns() const { return ownTurns_; }
    // The opponent's lines that have come and are not yet typed here, oldest first.
    std::deque<TypedLine>& lines() { return lines_; }

private:
    void fail(std::string reason, Farewell farewell);
    void compareDigests();

    bool host_;
    std::optional<Fault> fault_;
    bool greeted_ = false;
    std::optional<HostHello> hostHello_;
    std::optional<Farewell> farewell_;
    long long receivedLines_ = 0;
    long long lastLineTime_ = 0;
    std::deque<TypedLine> lines_;
    // Digests of both machines not yet compared, by turn.
    long long ownTurns_ = 0;
    long long peerTurns_ = 0;
    std::deque<std::uint64_t> ownDigests_;
    std::deque<std::uint64_t> peerDigests_;
};

}  // namespace network
