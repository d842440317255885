// The opponent's messages held to the protocol: greetings, lines, turns and goodbyes.
#include "network/peer_checks.h"

#include <utility>
#include <variant>

namespace network {

namespace {

// The opponent's lines that may wait for the game: a turn's entry with its retries, a replay
// answer. More than this far ahead is no game.
constexpr std::size_t kLinesAhead = 16;
// Turns one machine may be ahead of the other before their digests must have met.
constexpr std::size_t kTurnsAhead = 8;

}  // namespace

void PeerChecks::fail(std::string reason, Farewell farewell) {
    if (!fault_) {
        fault_ = Fault{std::move(reason), farewell};
    }
}

void PeerChecks::take(const std::string& text) {
    if (fault_) {
        return;
    }
    ParseFault parseFault;
    const std::optional<Message> message = parseMessage(text, parseFault);
    if (!message) {
        if (parseFault.otherVersion) {
            fail(parseFault.reason, Farewell::version);
        } else {
            fail("the opponent sent what the game cannot take: " + parseFault.reason, Farewell::fault);
        }
        return;
    }
    if (farewell_) {
        fail("the opponent sent more after its goodbye", Farewell::fault);
        return;
    }
    const bool greeting =
        std::holds_alternative<JoinHello>(*message) || std::holds_alternative<HostHello>(*message);
    if (greeting) {
        const bool expected = !greeted_ && (host_ == std::holds_alternative<JoinHello>(*message));
        if (!expected) {
            fail("the opponent greeted out of turn", Farewell::fault);
            return;
        }
        greeted_ = true;
        if (const auto* hello = std::get_if<HostHello>(&*message)) {
            hostHello_ = *hello;
        }
        return;
    }
    if (const auto* goodbye = std::get_if<Goodbye>(&*message)) {
        farewell_ = goodbye->reason;
        return;
    }
    if (std::holds_alternative<Heartbeat>(*message)) {
        return;
    }
    if (!greeted_) {
        fail("the opponent sent game messages before its greeting", Farewell::fault);
        return;
    }
    if (const auto* line = std::get_if<TypedLine>(&*message)) {
        if (line->sequence != receivedLines_ + 1) {
            fail("the opponent's typed lines came out of order", Farewell::fault);
            return;
        }
        if (line->milliseconds < lastLineTime_) {
            fail("the opponent's typed lines go back in time", Farewell::fault);
            return;
        }
        if (lines_.size() >= kLinesAhead) {
            fail("the opponent typed far more lines than its turns take", Farewell::fault);
            return;
        }
        receivedLines_ = line->sequence;
        lastLineTime_ = line->milliseconds;
        lines_.push_back(*line);
        return;
    }
    if (const auto* digest = std::get_if<TurnDigest>(&*message)) {
        if (digest->turn != peerTurns_ + 1) {
            fail("the opponent's turns came out of order", Farewell::fault);
            return;
        }
        peerTurns_ = digest->turn;
        peerDigests_.push_back(digest->digest);
        if (peerDigests_.size() > kTurnsAhead) {
            fail("the opponent reports turns this game has not played", Farewell::fault);
            return;
        }
        compareDigests();
    }
}

void PeerChecks::ownTurnEnded(std::uint64_t digest) {
    ++ownTurns_;
    ownDigests_.push_back(digest);
    compareDigests();
}

void PeerChecks::compareDigests() {
    while (!ownDigests_.empty() && !peerDigests_.empty()) {
        const long long turn = ownTurns_ - static_cast<long long>(ownDigests_.size()) + 1;
        const bool same = ownDigests_.front() == peerDigests_.front();
        ownDigests_.pop_front();
        peerDigests_.pop_front();
        if (!same) {
            fail("the two games no longer agree: the battle differs after turn " + std::to_string(turn) +
                     " of the run; both records are kept",
                 Farewell::diverged);
            return;
        }
    }
    if (ownDigests_.size() > kTurnsAhead) {
        fail("the opponent does not report its turns", Farewell::fault);
    }
}

}  // namespace network
