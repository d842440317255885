// The messages two machines playing one battle send each other, and their text on the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace network {

inline constexpr std::string_view kGameName = "shellduel";
inline constexpr int kProtocolVersion = 1;

// The longest message either side ever needs; a longer one is refused unread.
inline constexpr std::size_t kLongestMessage = 1100;
// Start-up answers the host may send: more than anyone types at the four questions.
inline constexpr int kMostAnswers = 1000;

// The joiner's greeting: only who it is.
struct JoinHello {};

// The host's greeting: the run's time of day, the host's gun, the options its answers gave, and
// how many typed start-up answers follow as lines.
struct HostHello {
    std::string timeOfDay;  // "HH:MM:SS"
    int hostSide = 1;       // 1 (left) or 2 (right)
    std::uint32_t backgroundBits = 0;
    bool windVaries = false;
    std::uint32_t windSpreadBits = 0;
    int answers = 0;
};

// One line typed at the sender's machine, ended with Enter.
struct TypedLine {
    long long sequence = 0;      // 1 for the sender's first line, then one more each
    long long milliseconds = 0;  // since the sender's run started
    std::string codes;           // codes of the PC character set, never 0
};

// What the battle looked like on the sender's machine after one turn of the run.
struct TurnDigest {
    long long turn = 0;  // 1 for the first turn of the run
    std::uint64_t digest = 0;
};

// Sent every few seconds so that a quiet line still shows the peer is there.
struct Heartbeat {};

enum class Farewell {
    finished,  // the players ended the game at the replay question
    left,      // the player left: the window was closed, the keys ran out
    diverged,  // the two machines no longer play the same battle
    fault,     // the peer sent something the game cannot take
    busy,      // the host already has an opponent
    version,   // the peer speaks another version of the protocol
};

struct Goodbye {
    Farewell reason = Farewell::left;
};

// After a player returned to a relay's room, from the one who stayed, after its greeting: the run
// so far follows in `past` messages, the sender's `lines` and the `yours` lines it had from the
// receiver, and the digests of its `turns`; it had `yourTurns` of the receiver's digests.
struct Again {
    long long lines = 0;
    long long yours = 0;
    long long yourTurns = 0;
    long long turns = 0;
};

// Lines of the run so far, in order, as many as fit in one message: the sender's own (`mine`),
// or those it had from the receiver.
struct PastLines {
    bool mine = true;
    std::vector<std::string> lines;
};

// Digests of the sender's turns so far, in order, as many as fit in one message.
struct PastTurns {
    std::vector<std::uint64_t> digests;
};

using Message = std::variant<JoinHello, HostHello, TypedLine, TurnDigest, Heartbeat, Goodbye, Again,
                             PastLines, PastTurns>;

// The run so far in as few messages as hold it.
std::vector<Message> pastMessages(bool mine, const std::vector<std::string>& lines);
std::vector<Message> pastMessages(const std::vector<std::uint64_t>& digests);

// A message the peer sent that cannot be taken, with what is wrong with it in words for the player.
struct ParseFault {
    std::string reason;
    // Set when the message is a greeting of another game or protocol version: the peer's words.
    bool otherVersion = false;
};

// Reads one message; none, with `fault` filled in, for text that no sender of this version writes.
std::optional<Message> parseMessage(std::string_view text, ParseFault& fault);

// The text of one message, always within kLongestMessage and always read back the same by
// parseMessage.
std::string formatMessage(const Message& message);

std::string_view farewellName(Farewell reason);

}  // namespace network
