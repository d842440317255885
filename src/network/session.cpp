// One battle on two machines: who types when, the lines both ways, and the turn-by-turn check.
#include "network/session.h"

#include <algorithm>
#include <cstring>
#include <variant>

#include "machine/float_bits.h"
#include "network/digest.h"
#include "network/room_code.h"

namespace network {

namespace {

using machine::bitsOf;

// Messages taken from the channel in one go, so that a flood cannot hold the game.
constexpr int kMessagesAtOnce = 64;
// How long one round of waitFor may sit in the channel before the next frame.
constexpr std::chrono::milliseconds kPoll{10};

std::string farewellText(Farewell reason) {
    switch (reason) {
        case Farewell::finished:
            return "the opponent ended the game";
        case Farewell::left:
            return "the opponent left the game";
        case Farewell::diverged:
            return "the opponent's game no longer agrees with this one; both records are kept";
        case Farewell::fault:
            return "the opponent could not take what this game sent";
        case Farewell::busy:
            return "the host already has an opponent";
        case Farewell::version:
            return "the opponent plays another version of the game's protocol";
    }
    return "the opponent said goodbye";
}

// Only a capital N in first place declines; an empty line counts as agreement.
bool declines(std::string_view answer) {
    return !answer.empty() && answer.front() == 'N';
}

}  // namespace

// The host starts as the local typist because the start-up questions are answered there; at the
// joiner the host's answers are typed in as remote lines.
Session::Session(machine::Machine& machine, Channel& channel, const SessionSettings& settings)
    : machine_(machine),
      channel_(channel),
      settings_(settings),
      start_(std::chrono::steady_clock::now()),
      typist_(settings.host ? Typist::local : Typist::remote),
      checks_(settings.host, settings.returning) {}

long long Session::elapsedMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_)
        .count();
}

// After a goodbye everything is dropped silently, since the peer's checks take any further message
// as a fault.
void Session::send(const Message& message) {
    if (!saidGoodbye_) {
        channel_.send(formatMessage(message));
    }
}

// Only the first failure is told and ends the program. The goodbye must go out before saidGoodbye_
// is set, or send() would drop it.
void Session::fail(const std::string& reason, Farewell farewell) {
    if (!failure_.empty()) {
        return;
    }
    failure_ = reason;
    send(Goodbye{farewell});
    saidGoodbye_ = true;
    machine_.endProgram();
}

// Only the first receive may wait; the rest take what is already there. The loop ends at the first
// fault, so no message after it is looked at.
void Session::takeMessages(std::chrono::milliseconds wait) {
    connection::Received incoming = channel_.receive(wait);
    for (int taken = 0; incoming.kind == connection::Received::Kind::message; ++taken) {
        if (!relayWord(incoming.text)) {
            checks_.take(incoming.text);
        }
        if (failedChecks() || failed() || taken == kMessagesAtOnce) {
            return;
        }
        incoming = channel_.receive(std::chrono::milliseconds{0});
    }
    // A closed channel is only noted here, not failed: lines that came before the loss may still
    // be played, and waitFor or keyAwaited ends the game when nothing is left to go on with.
    if (incoming.kind == connection::Received::Kind::closed && lost_.empty()) {
        lost_ = incoming.text;
    }
}

bool Session::relayWord(const std::string& text) {
    if (!settings_.relayed) {
        return false;
    }
    if (text == kOpponentGone) {
        away_ = true;
        if (settings_.note) {
            settings_.note(kWaitingForReturn);
        }
        return true;
    }
    if (text == kOpponentBack) {
        if (away_ && settings_.note) {
            settings_.note("");
        }
        away_ = false;
        tellRunSoFar();
        return true;
    }
    return false;
}

// Tells a returned opponent everything its new PeerChecks must hold before play goes on. The order
// is bound by those checks: greeting, then the counts, then the lines and digests, with no live
// line or turn in between.
void Session::tellRunSoFar() {
    if (settings_.host) {
        if (!hello_) {
            // Still at start-up: the greeting goes with the count of a run not yet begun.
            owedAgain_ = true;
            return;
        }
        send(*hello_);
    } else {
        send(JoinHello{});
    }
    // The counts are seen from the sender: its own lines, the receiver's lines it has, the
    // receiver's turns it has, and its own turns. The loops below must send just as much, or the
    // receiver never catches up.
    send(Again{static_cast<long long>(sent_.size()), static_cast<long long>(checks_.linesReceived().size()),
               checks_.peerTurns(), static_cast<long long>(checks_.ownDigests().size())});
    for (const Message& past : pastMessages(true, sent_)) {
        send(past);
    }
    for (const Message& past : pastMessages(false, checks_.linesReceived())) {
        send(past);
    }
    for (const Message& past : pastMessages(checks_.ownDigests())) {
        send(past);
    }
    // Without this the returned opponent's first new line, timed from its new start, would seem to
    // go back in time.
    checks_.peerReturned();
}

bool Session::caughtUp() {
    if (!settings_.returning) {
        return true;
    }
    if (!checks_.caughtUp()) {
        return false;
    }
    // New lines go on from the number the opponent already had: if it held 7, the next one sent is
    // 8. The maximum keeps a repeated call from lowering the count once more lines have gone out.
    sentLines_ = std::max(sentLines_, checks_.ownLinesBefore());
    return true;
}

// Holds a line against the oldest one this machine typed before its drop. It returns true for a
// differing line too, after failing the session, so a caller must ask failed() before trusting the
// answer.
bool Session::typedAgain(std::string_view line) {
    if (!settings_.returning || checks_.ownPast().empty()) {
        return false;
    }
    const std::string expected = std::move(checks_.ownPast().front());
    checks_.ownPast().pop_front();
    // Lets nextKey pick up the following past line; it would otherwise go on from the end of this
    // one.
    again_.reset();
    if (expected != line) {
        fail("this game's line typed again after its return differs from the one it typed before",
             Farewell::diverged);
        return true;
    }
    // The opponent has this line, so it is not sent again, but sent_ must be whole again in case
    // the opponent drops in its turn. sentLines_ already counts it from caughtUp().
    sent_.push_back(expected);
    return true;
}

bool Session::failedChecks() {
    if (const std::optional<PeerChecks::Fault>& fault = checks_.fault()) {
        fail(fault->reason, fault->farewell);
        return true;
    }
    return false;
}

// Suspends frame by frame until ready() holds, and gives false once the session has failed or the
// machine stops. As ready() is asked before the goodbye and the loss, whatever arrived ahead of
// them is still used.
template <typename Ready>
machine::Task<bool> Session::waitFor(Ready ready) {
    while (true) {
        if (ready()) {
            co_return true;
        }
        if (failed() || !machine_.running()) {
            co_return false;
        }
        if (checks_.farewell()) {
            fail(farewellText(*checks_.farewell()), Farewell::left);
            co_return false;
        }
        if (!lost_.empty()) {
            fail(lost_, Farewell::left);
            co_return false;
        }
        // The frame comes before the poll, so the machine gets its turn in every round.
        co_await machine_.animationFrame();
        takeMessages(kPoll);
    }
}

machine::Task<bool> Session::awaitJoiner() {
    co_return co_await waitFor([this] { return checks_.greeted() && caughtUp(); });
}

machine::Task<std::optional<HostHello>> Session::greetHost() {
    // A returning joiner greeted the host before its drop; the host greets it again.
    if (!settings_.returning) {
        send(JoinHello{});
    }
    if (!co_await waitFor([this] { return checks_.hostHello().has_value() && caughtUp(); })) {
        co_return std::nullopt;
    }
    // Sides are 1 and 2, so 3 minus the host's side is the other: 1 gives 2, and 2 gives 1.
    settings_.localSide = 3 - checks_.hostHello()->hostSide;
    answersLeft_ = checks_.hostHello()->answers;
    co_return checks_.hostHello();
}

// The host's answers are held back until the start-up is over, because the greeting must go first
// and say how many follow. They then go out as ordinary typed lines, numbered from 1.
void Session::sendHostHello(std::string_view timeOfDay, const state::GameOptions& options) {
    startingUp_ = false;
    if (failed()) {
        return;
    }
    HostHello hello;
    hello.timeOfDay = std::string(timeOfDay);
    hello.hostSide = settings_.localSide;
    hello.backgroundBits = bitsOf(options.backgroundColour);
    hello.windVaries = options.windVaries;
    hello.windSpreadBits = bitsOf(options.windSpread);
    hello.answers = static_cast<int>(answers_.size());
    // Kept even when nothing is sent below, because tellRunSoFar repeats it to a joiner that drops
    // later.
    hello_ = hello;
    if (settings_.returning) {
        // The joiner had the greeting and the answers before this machine's drop.
        answers_.clear();
        return;
    }
    send(hello);
    if (owedAgain_) {
        // The zeros say that no past lines or turns follow, so the answers after it are taken as
        // live lines and not as part of the past.
        send(Again{0, static_cast<long long>(checks_.linesReceived().size()), checks_.peerTurns(), 0});
    }
    for (const std::string& answer : answers_) {
        send(TypedLine{++sentLines_, elapsedMilliseconds(), answer});
        sent_.push_back(answer);
    }
    answers_.clear();
}

// The joiner's end of the start-up: each announced answer must have been typed in here, and the
// options they gave must be the host's.
bool Session::checkStartUp(const state::GameOptions& options) {
    startingUp_ = false;
    const std::optional<HostHello>& hostHello = checks_.hostHello();
    if (failed() || !hostHello) {
        return false;
    }
    if (answersLeft_ != 0) {
        fail("the host sent more start-up answers than the start-up takes", Farewell::fault);
        return false;
    }
    // The fractions are compared by their bits, as both battles must start from exactly the same
    // values; even 0 and -0, equal as numbers, count as different.
    if (bitsOf(options.backgroundColour) != hostHello->backgroundBits ||
        options.windVaries != hostHello->windVaries ||
        bitsOf(options.windSpread) != hostHello->windSpreadBits) {
        fail("the host's answers gave other options here than at the host", Farewell::diverged);
        return false;
    }
    return true;
}

// The reason is finished only when anotherBattle settled that no battle follows; any other end
// counts as leaving. After a failure the goodbye has already gone.
void Session::finish() {
    if (saidGoodbye_) {
        return;
    }
    send(Goodbye{gameOver_ ? Farewell::finished : Farewell::left});
    saidGoodbye_ = true;
}

// The line leaves the queue here, which makes room under the limit on waiting lines.
machine::Task<std::optional<TypedLine>> Session::remoteLine() {
    if (!co_await waitFor([this] { return !checks_.lines().empty(); })) {
        co_return std::nullopt;
    }
    TypedLine line = std::move(checks_.lines().front());
    checks_.lines().pop_front();
    co_return line;
}

// This is for the local player's turn only. While the opponent types, waitFor does the same check,
// but after using up the lines that are still queued.
void Session::keyAwaited() {
    takeMessages(std::chrono::milliseconds{0});
    // The opponent cannot go on once gone; at the replay question its goodbye may be its last word.
    const std::optional<Farewell>& farewell = checks_.farewell();
    if (!failed() && typist_ == Typist::local && (farewell || !lost_.empty())) {
        fail(farewell ? farewellText(*farewell) : lost_, Farewell::left);
    }
}

// Supplies the next key when it comes from a stored line, one key a call, and nothing when this
// machine's player is to type. The sources are tried in order: own lines from before a drop, then
// the local keyboard, then the opponent's line.
machine::Task<std::optional<machine::TypedKey>> Session::nextKey() {
    if (typist_ != Typist::remote && settings_.returning && (again_ || !checks_.ownPast().empty())) {
        // This machine's own line from before its drop, typed again at once.
        if (!again_) {
            // The line is copied and stays at the front of ownPast() until its Enter reaches
            // typedAgain. A line "45" takes three calls: 4, 5, then Enter.
            again_ = checks_.ownPast().front();
            againTyped_ = 0;
        }
        machine::TypedKey key;
        if (againTyped_ < again_->size()) {
            key.key = {machine::Key::Kind::character, static_cast<std::uint8_t>((*again_)[againTyped_]),
                       false};
            ++againTyped_;
        } else {
            key.key = {machine::Key::Kind::enter, 0, false};
        }
        co_return key;
    }
    if (typist_ == Typist::local) {
        keyAwaited();
        co_return std::nullopt;
    }
    takeMessages(std::chrono::milliseconds{0});
    if (failed()) {
        co_return std::nullopt;
    }
    // At the replay question both players type at once, so the opponent's answer stays queued for
    // anotherBattle.
    if (typist_ == Typist::each) {
        co_return std::nullopt;
    }
    if (!typing_) {
        // Waiting here would never end: the host announced how many answers there are, all are
        // used, and the start-up still asks.
        if (startingUp_ && answersLeft_ == 0) {
            fail("the host's start-up answers do not finish the start-up", Farewell::fault);
            co_return std::nullopt;
        }
        typing_ = co_await remoteLine();
        if (!typing_) {
            co_return std::nullopt;
        }
        typed_ = 0;
        if (startingUp_) {
            --answersLeft_;
        }
    }
    machine::TypedKey key;
    // The run so far is typed again at full speed.
    key.millisecondsBefore =
        settings_.returning && !checks_.ownPast().empty() ? 0 : settings_.keyMilliseconds;
    if (typed_ < typing_->codes.size()) {
        key.key = {machine::Key::Kind::character, static_cast<std::uint8_t>(typing_->codes[typed_]), false};
        ++typed_;
    } else {
        key.key = {machine::Key::Kind::enter, 0, false};
        // Clearing typing_ makes the next call fetch a new line, and remoteEnter_ tells
        // lineEntered that the line now ending is the opponent's and must not be sent back.
        typing_.reset();
        remoteEnter_ = true;
    }
    co_return key;
}

// Sorts each finished line by where it came from. The opponent's is only recorded, one typed again
// is recorded but not sent, a replay answer waits for anotherBattle, a host's start-up answer
// waits for the greeting, and what is left is recorded and sent.
void Session::lineEntered(std::string_view line) {
    if (remoteEnter_) {
        remoteEnter_ = false;
        if (settings_.record != nullptr) {
            settings_.record->lineEntered(line);
        }
        return;
    }
    // TypedLine promises codes that are never 0, so such a line ends the game here.
    if (line.find('\0') != std::string_view::npos) {
        fail("a line typed here holds code 0, which cannot be sent", Farewell::left);
        return;
    }
    const bool again = typedAgain(line);
    if (failed()) {
        return;
    }
    if (typist_ == Typist::each) {
        // Only the answer the question takes goes to the opponent, once the question is over.
        ownReplayAnswer_ = std::string(line);
        answerAgain_ = again;
        return;
    }
    if (again) {
        if (settings_.record != nullptr) {
            settings_.record->lineEntered(line);
        }
        return;
    }
    if (settings_.record != nullptr) {
        settings_.record->lineEntered(line);
    }
    if (settings_.host && startingUp_) {
        answers_.emplace_back(line);
        if (answers_.size() > static_cast<std::size_t>(kMostAnswers)) {
            fail("more start-up answers than the opponent takes", Farewell::left);
        }
        return;
    }
    // The line is kept in sent_ as well, from which tellRunSoFar tells the run to an opponent that
    // returns.
    send(TypedLine{++sentLines_, elapsedMilliseconds(), std::string(line)});
    sent_.emplace_back(line);
}

// Chooses the typist anew for each entry: the shooter's side types at its own machine and is
// remote at the other.
void Session::entryAsked(const state::BattleState& state) {
    typist_ = state::sideNumber(state.shooter) == settings_.localSide ? Typist::local : Typist::remote;
}

void Session::turnEnded(const state::BattleState& state) {
    if (failed()) {
        return;
    }
    const std::uint64_t digest = battleDigest(state);
    // A returning machine's turns that the opponent had already are only checked here.
    if (checks_.ownTurns() + 1 > checks_.ownTurnsBefore()) {
        // Sent before ownTurnEnded, which raises the turn count and may find a difference; after
        // the goodbye that follows, nothing more could be sent. If the opponent had 4 turns from
        // before a drop, turns 1 to 4 stay unsent and the fifth goes out.
        send(TurnDigest{checks_.ownTurns() + 1, digest});
    }
    checks_.ownTurnEnded(digest);
    failedChecks();
}

// Clearing the answer keeps one from an earlier battle from counting; without a new one
// anotherBattle gives false.
void Session::replayAsked() {
    typist_ = Typist::each;
    ownReplayAnswer_.reset();
}

// Both machines run this with their own player's answer and come to the same result, since each
// sees both answers and one refusal is enough.
machine::Task<bool> Session::anotherBattle(bool wanted) {
    if (failed() || !machine_.running() || !ownReplayAnswer_) {
        co_return false;
    }
    if (!answerAgain_) {
        // Sent before waiting for the other answer; if both machines waited first, neither would
        // ever go on. An answer typed again after a return is already with the opponent.
        send(TypedLine{++sentLines_, elapsedMilliseconds(), *ownReplayAnswer_});
        sent_.push_back(*ownReplayAnswer_);
    }
    const std::optional<TypedLine> theirs = co_await remoteLine();
    if (!theirs) {
        co_return false;
    }
    const bool both = wanted && !declines(theirs->codes);
    // Deliberate: the record holds the answer that decided, an "N" in place of this player's
    // "Y" when the opponent declined, so that it replays to the same battles on one machine.
    if (settings_.record != nullptr) {
        settings_.record->lineEntered(both || !wanted ? *ownReplayAnswer_ : std::string("N"));
    }
    // Read by finish() to tell an agreed end from a player who left.
    gameOver_ = !both;
    co_return both;
}

}  // namespace network
