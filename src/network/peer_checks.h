// What the opponent sends, held to the protocol as it comes, apart from whose turn it is to type.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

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

    // The host expects the joiner's greeting, the joiner the host's. A player returning to a room
    // after a drop expects, after the greeting, the run so far.
    explicit PeerChecks(bool host, bool returning = false) : host_(host), returning_(returning) {}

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

    // The run so far, for an opponent that returns: every line that came from it, and the digests
    // of this machine's turns.
    const std::vector<std::string>& linesReceived() const { return received_; }
    const std::vector<std::uint64_t>& ownDigests() const { return ownAll_; }
    long long peerTurns() const { return peerTurns_; }
    // The opponent came back after a drop and goes on from its lines and turns that came; its
    // clock starts again.
    void peerReturned() { lastLineTime_ = 0; }

    // Returning: the run so far has come whole.
    bool caughtUp() const { return caughtUp_; }
    // Returning: what the opponent had of this machine's run, its lines not yet typed again here,
    // oldest first, and how many of its turns' digests it had.
    std::deque<std::string>& ownPast() { return ownPast_; }
    long long ownLinesBefore() const { return again_ ? again_->yours : 0; }
    long long ownTurnsBefore() const { return again_ ? again_->yourTurns : 0; }

private:
    void fail(std::string reason, Farewell farewell);
    void compareDigests();

    void takePast(const Message& message);

    bool host_;
    bool returning_;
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
    // The run so far.
    std::vector<std::string> received_;
    std::vector<std::uint64_t> ownAll_;
    std::optional<Again> again_;
    long long pastLines_ = 0;
    long long pastYours_ = 0;
    long long pastTurns_ = 0;
    std::deque<std::string> ownPast_;
    bool caughtUp_ = false;
};

}  // namespace network
