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

// The first fault stands: a later one changes neither the reason nor the farewell. Nothing stops
// here by itself, so a caller must return after calling it, and take() drops each message that
// comes once a fault is set.
void PeerChecks::fail(std::string reason, Farewell farewell) {
    if (!fault_) {
        fault_ = Fault{std::move(reason), farewell};
    }
}

// Each message passes a row of gates whose order is the protocol: text that parses, nothing after
// a goodbye, then greeting, goodbye and heartbeat, then the greeting as a condition for all the
// rest, then the run so far for a returning player, and last the typed lines and turns.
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
        // A greeting counts once, and only from the other role. With host_ true a JoinHello gives
        // true == true and passes, while a HostHello gives true == false and is a fault.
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
    // Goodbyes stand before the greeting gate, so a refusal such as busy or version needs no hello
    // first.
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
    if (returning_ && !caughtUp_) {
        takePast(*message);
        caughtUp_ = again_ && receivedLines_ == again_->lines && pastYours_ == again_->yours &&
                    peerTurns_ == again_->turns;
        return;
    }
    if (std::holds_alternative<Again>(*message) || std::holds_alternative<PastLines>(*message) ||
        std::holds_alternative<PastTurns>(*message)) {
        fail("the opponent sent the run so far out of turn", Farewell::fault);
        return;
    }
    if (const auto* line = std::get_if<TypedLine>(&*message)) {
        // Past lines have already raised receivedLines_, so numbering runs on across a return:
        // after 5 past lines the next typed line must be number 6.
        if (line->sequence != receivedLines_ + 1) {
            fail("the opponent's typed lines came out of order", Farewell::fault);
            return;
        }
        // Equal times pass. The time restarts from 0 through peerReturned(), since a returned peer
        // counts from its new run.
        if (line->milliseconds < lastLineTime_) {
            fail("the opponent's typed lines go back in time", Farewell::fault);
            return;
        }
        // A returning machine holds the whole past at once and types it off bit by bit, so the
        // limit grows by that much: 16 waiting lines in a fresh game, 56 after a past of 40.
        if (lines_.size() >= kLinesAhead + static_cast<std::size_t>(pastLines_)) {
            fail("the opponent typed far more lines than its turns take", Farewell::fault);
            return;
        }
        receivedLines_ = line->sequence;
        lastLineTime_ = line->milliseconds;
        lines_.push_back(*line);
        received_.push_back(line->codes);
        return;
    }
    if (const auto* digest = std::get_if<TurnDigest>(&*message)) {
        if (digest->turn != peerTurns_ + 1) {
            fail("the opponent's turns came out of order", Farewell::fault);
            return;
        }
        peerTurns_ = digest->turn;
        peerDigests_.push_back(digest->digest);
        // The new digest is already counted here: without a past, 8 may wait for this machine and
        // the ninth is a fault.
        if (peerDigests_.size() > kTurnsAhead + static_cast<std::size_t>(pastTurns_)) {
            fail("the opponent reports turns this game has not played", Farewell::fault);
            return;
        }
        compareDigests();
    }
}

// The run so far, as a returning player has it from the one who stayed: the count, then the
// lines and digests it announced, no more and nothing else.
void PeerChecks::takePast(const Message& message) {
    // The announced counts must come first, for every later batch is measured against them. They
    // also widen the limits on waiting lines and digests for the rest of the game.
    if (const auto* again = std::get_if<Again>(&message)) {
        if (again_) {
            fail("the opponent told the run so far twice", Farewell::fault);
            return;
        }
        again_ = *again;
        pastLines_ = again->lines;
        pastTurns_ = again->turns;
        return;
    }
    if (!again_) {
        fail("the opponent did not say how much of the run so far follows", Farewell::fault);
        return;
    }
    if (const auto* past = std::get_if<PastLines>(&message)) {
        const auto count = static_cast<long long>(past->lines.size());
        if (past->mine) {
            // The whole batch is measured before any of it is taken, so one that is too long
            // leaves the queues as they were.
            if (receivedLines_ + count > again_->lines) {
                fail("the opponent sent more of its past lines than it said", Farewell::fault);
                return;
            }
            for (const std::string& codes : past->lines) {
                // Past lines carry no time of their own and get 0, while lastLineTime_ stays
                // untouched. Each goes both into the queue to be typed here and into received_,
                // from which the run can be told again should the peer drop later.
                lines_.push_back(TypedLine{++receivedLines_, 0, codes});
                received_.push_back(codes);
            }
        } else {
            if (pastYours_ + count > again_->yours) {
                fail("the opponent sent more of this game's past lines than it said", Farewell::fault);
                return;
            }
            pastYours_ += count;
            ownPast_.insert(ownPast_.end(), past->lines.begin(), past->lines.end());
        }
        return;
    }
    if (const auto* past = std::get_if<PastTurns>(&message)) {
        if (peerTurns_ + static_cast<long long>(past->digests.size()) > again_->turns) {
            fail("the opponent sent more of its past turns than it said", Farewell::fault);
            return;
        }
        for (const std::uint64_t digest : past->digests) {
            ++peerTurns_;
            peerDigests_.push_back(digest);
        }
        compareDigests();
        return;
    }
    fail("the opponent sent game messages before the whole run so far", Farewell::fault);
}

// The digest is kept twice: ownAll_ holds the whole run for a peer that returns, ownDigests_ only
// what still waits for comparison.
void PeerChecks::ownTurnEnded(std::uint64_t digest) {
    ++ownTurns_;
    ownAll_.push_back(digest);
    ownDigests_.push_back(digest);
    compareDigests();
}

// Pairs the oldest waiting digests of both machines until one queue is empty. Both queues are in
// turn order without gaps, so the two fronts belong to the same turn.
void PeerChecks::compareDigests() {
    while (!ownDigests_.empty() && !peerDigests_.empty()) {
        // The turn of the front digest must be worked out before the pop: with 5 turns ended here
        // and 2 waiting, the front is turn 5 - 2 + 1 = 4.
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
    if (ownDigests_.size() > kTurnsAhead + static_cast<std::size_t>(pastTurns_)) {
        fail("the opponent does not report its turns", Farewell::fault);
    }
}

}  // namespace network
