// One battle on two machines: the opponent's lines typed at its panel as they arrive, this
// machine's lines sent as they are typed, and a check after every turn that both still agree.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/cycle_watcher.h"
#include "machine/machine.h"
#include "machine/task.h"
#include "network/channel.h"
#include "network/message.h"
#include "network/peer_checks.h"
#include "state/battle_state.h"

namespace network {

// What the game shows while a relay keeps the opponent's seat for its return.
inline constexpr std::string_view kWaitingForReturn = "waiting for the opponent to come back";

struct SessionSettings {
    bool host = false;
    int localSide = 1;                        // the joiner learns its side from the host's greeting
    int keyMilliseconds = 0;                  // pace of the opponent's characters at the panel
    machine::LineObserver* record = nullptr;  // told of every line typed at this machine
    // Met through a relay, whose word that the opponent is gone or back is taken.
    bool relayed = false;
    // Back in a relay's room after this machine's drop: the one who stayed tells the run so far,
    // which is typed again here at full speed before the battle goes on.
    bool returning = false;
    // Told a note for the player while the opponent is away, and an empty one once it is back.
    std::function<void(std::string_view)> note;
};

// The session is the machine's key source and line observer and the battle cycle's watcher.
// Whose keys are read follows the game: the host's at start-up, the shooter's at an entry, each
// player's own at the replay question. Anything wrong ends the program with a message for the
// player (failure()), and the opponent is told why.
class Session final : public machine::KeySource, public machine::LineObserver, public game::CycleWatcher {
public:
    Session(machine::Machine& machine, Channel& channel, const SessionSettings& settings);

    // The host: waits for the joiner's greeting. False when the game cannot go on.
    machine::Task<bool> awaitJoiner();
    // The joiner: greets the host and waits for its greeting. None when the game cannot go on.
    machine::Task<std::optional<HostHello>> greetHost();
    // The host, after its start-up: the greeting with the run's time, the options and answers.
    void sendHostHello(std::string_view timeOfDay, const state::GameOptions& options);
    // The joiner, after its start-up from the host's answers: whether it came to the same options.
    bool checkStartUp(const state::GameOptions& options);

    // From now on every line typed at this machine is also told to `record`.
    void setRecord(machine::LineObserver* record) { settings_.record = record; }

    // Tells the opponent goodbye: the game is over, or this player left.
    void finish();

    int localSide() const { return settings_.localSide; }
    bool failed() const { return !failure_.empty(); }
    // True when the game ended because its connection did: the opponent said no goodbye.
    bool connectionLost() const { return !lost_.empty() && failure_ == lost_; }
    // What went wrong, in one line for the player.
    const std::string& failure() const { return failure_; }
    // True once both players have said their last at the replay question.
    bool gameOver() const { return gameOver_; }

    machine::Task<std::optional<machine::TypedKey>> nextKey() override;
    // While this player's own key is awaited: what has come is taken, and a lost opponent ends
    // the game at once rather than at the next key.
    void keyAwaited() override;
    void lineEntered(std::string_view line) override;

    void entryAsked(const state::BattleState& state) override;
    void turnEnded(const state::BattleState& state) override;
    void replayAsked() override;
    machine::Task<bool> anotherBattle(bool wanted) override;

private:
    enum class Typist { local, remote, each };

    void send(const Message& message);
    void fail(const std::string& reason, Farewell farewell);
    // Takes what the channel has, waiting at most `wait` for the first message.
    void takeMessages(std::chrono::milliseconds wait);
    // Ends the game on the first fault the checks of the opponent's messages found.
    bool failedChecks();
    // Waits, with the screen kept in view, until `ready` or the end of the game.
    template <typename Ready>
    machine::Task<bool> waitFor(Ready ready);
    // The opponent's next line, once it has come.
    machine::Task<std::optional<TypedLine>> remoteLine();
    long long elapsedMilliseconds() const;
    // The relay's word about the opponent's seat; false for any other message.
    bool relayWord(const std::string& text);
    // The opponent is back: it is told the run so far.
    void tellRunSoFar();
    // Returning: the run so far has come, and this machine's lines go on from its last.
    bool caughtUp();
    // A line of this machine's that the opponent already has, typed again: false when it is not
    // the line it had, or there is none.
    bool typedAgain(std::string_view line);

    machine::Machine& machine_;
    Channel& channel_;
    SessionSettings settings_;
    std::chrono::steady_clock::time_point start_;

    Typist typist_;
    PeerChecks checks_;
    std::string lost_;  // why the connection ended, once it has
    std::string failure_;
    bool gameOver_ = false;
    bool saidGoodbye_ = false;

    // Lines typed here.
    long long sentLines_ = 0;
    std::vector<std::string> sent_;     // every one, for an opponent that returns
    std::optional<HostHello> hello_;    // the host's greeting, sent again to a returning joiner
    bool away_ = false;                 // the relay keeps the opponent's seat for its return
    std::optional<std::string> again_;  // a line of this machine's typed again from the past
    std::size_t againTyped_ = 0;        // characters of it typed so far
    bool answerAgain_ = false;          // the replay answer came from the past: it is not sent
    bool owedAgain_ = false;            // the opponent came back before the host's greeting
    std::vector<std::string> answers_;  // the host's start-up answers, sent with its greeting
    bool startingUp_ = true;
    std::optional<std::string> ownReplayAnswer_;

    // The opponent's lines.
    std::optional<TypedLine> typing_;  // being typed at the panel
    std::size_t typed_ = 0;            // characters of it typed so far
    bool remoteEnter_ = false;         // the Enter just served ended an opponent's line
    int answersLeft_ = 0;              // the joiner: start-up answers still to type
};

}  // namespace network
