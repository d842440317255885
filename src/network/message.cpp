// The messages two machines playing one battle send each other: one line of printable text each,
// fields parted by single spaces, written and read in exactly one way.
#include "network/message.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "machine/clock.h"
#include "machine/line_input.h"

namespace network {

namespace {

// Turns the text of one message into a Message and back. parseMessage checks the length and the
// characters of the whole text, cuts off its first word and hands the rest to the parser of that
// kind, which takes fields from the front with nextField and refuses with a reason in the fault.
// formatMessage writes the same forms through a visitor, so a change to a field's form must be
// made on both sides. The pastMessages functions cut a long run into several messages by the same
// limit that parseMessage sets.
constexpr std::string_view kHex = "0123456789ABCDEF";
constexpr std::string_view kDigestHex = "0123456789abcdef";

// The place of a name is the number of its Farewell value: farewellName indexes with that number
// and parseMessage casts the place it found back, so the order must follow the enum.
constexpr std::array<std::string_view, 6> kFarewellNames = {"finished", "left", "diverged",
                                                            "fault",    "busy", "version"};

bool printable(char c) {
    // Bytes above 127 fail whether char is signed or not: 200 is read either as -56, below the
    // space, or as 200, above the tilde.
    return c >= ' ' && c <= '~';
}

// Splits off the text up to the next space; the rest follows it.
std::string_view nextField(std::string_view& rest) {
    const std::size_t space = rest.find(' ');
    // Without a space the position is npos and the field is the whole rest; an empty rest gives an
    // empty field. Two spaces in a row also give an empty one. A single space at the end leaves no
    // trace: "beat " and "beat" both give "beat" and an empty rest.
    const std::string_view field = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    return field;
}

// A whole number written plainly: digits only, no leading zero, at most `largest`.
bool plainNumber(std::string_view text, long long smallest, long long largest, long long& value) {
    // Thirteen digits are far below the limit of long long, so the conversion cannot overflow. "0"
    // passes, "007" and an empty field do not.
    if (text.empty() || text.size() > 13 || (text.size() > 1 && text.front() == '0')) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number is already stored when the range check fails, so a caller must not use it after a
    // false.
    return error == std::errc() && end == text.data() + text.size() && value >= smallest && value <= largest;
}

int hexValue(char c, std::string_view digits) {
    // The digit set decides the case: 'a' is 10 in kDigestHex but -1 in kHex.
    const std::size_t at = digits.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Exactly `count` lower-case hexadecimal digits.
bool hexNumber(std::string_view text, std::size_t count, std::uint64_t& value) {
    if (text.size() != count) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        const int digit = hexValue(c, kDigestHex);
        if (digit < 0) {
            return false;
        }
        // "1f" gives 1, then 1 * 16 + 15 = 31. Sixteen digits fill the 64 bits exactly; a larger
        // count would push the first ones out.
        value = value * 16U + static_cast<std::uint64_t>(digit);
    }
    return true;
}

void appendHex(std::string& out, std::uint64_t value, int digits) {
    // Writes the highest digit first and keeps leading zeros, since hexNumber takes only the exact
    // width. For two digits the shifts are 4 and 0, so 10 becomes "0a"; bits above the width are
    // dropped.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kDigestHex[(value >> static_cast<unsigned>(shift)) & 0xFU];
    }
}

// Typed codes on the wire: printable characters but the backslash as they are, a backslash
// doubled, every other code as \xHH in upper-case digits.
void appendEscaped(std::string& out, std::string_view codes) {
    for (const char c : codes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (printable(c)) {
            out += c;
        } else {
            // Where char is signed, a code above 127 would be negative and index outside the
            // digits. As unsigned, 201 gives 12 and 9, written \xC9.
            const auto code = static_cast<unsigned char>(c);
            out += "\\x";
            out += kHex[code / 16U];
            out += kHex[code % 16U];
        }
    }
}

// Undoes appendEscaped; only the one way it writes each code is taken.
bool unescaped(std::string_view text, std::string& codes, ParseFault& fault) {
    codes.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            codes += c;
        } else if (i + 1 < text.size() && text[i + 1] == '\\') {
            codes += '\\';
            ++i;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && hexValue(text[i + 2], kHex) >= 0 &&
                   hexValue(text[i + 3], kHex) >= 0) {
            const int code = hexValue(text[i + 2], kHex) * 16 + hexValue(text[i + 3], kHex);
            // Keeps one spelling for each code: \x41 is refused because appendEscaped writes a
            // plain A, and \x5C because it doubles the backslash.
            if (code == 0 || printable(static_cast<char>(code))) {
                fault.reason = code == 0 ? "a typed line holds code 0, which no key types"
                                         : "a typed line escapes a printable character";
                return false;
            }
            codes += static_cast<char>(code);
            // With the loop's own step this passes the four characters of \xHH.
            i += 3;
        } else {
            fault.reason = "a typed line holds a backslash that is neither \\\\ nor \\xHH";
            return false;
        }
        // Counts codes, not characters of the text: \x1B takes four characters but counts as one.
        // Checking after each code stops the string at one past the limit.
        if (codes.size() > machine::kMaxLineLength) {
            fault.reason = "a typed line is longer than the line input takes";
            return false;
        }
    }
    return true;
}

std::optional<Message> refused(ParseFault& fault, std::string_view reason) {
    // Sets the reason alone; parseHello marks otherVersion before it calls this.
    fault.reason = std::string(reason);
    return std::nullopt;
}

std::optional<Message> parseHello(std::string_view rest, ParseFault& fault) {
    const std::string_view game = nextField(rest);
    const std::string_view version = nextField(rest);
    // Game and version are judged before the other fields, so a peer whose greeting has another
    // shape is reported as another version and not as a malformed message.
    if (game != kGameName) {
        fault.otherVersion = true;
        return refused(fault, "the peer is not a shellduel game");
    }
    long long number = 0;
    if (!plainNumber(version, 0, 1'000'000, number) || number != kProtocolVersion) {
        fault.otherVersion = true;
        fault.reason = "the peer speaks shellduel protocol version ";
        // The peer chose this text, so only its first 12 characters go into the reason.
        fault.reason += version.substr(0, 12);
        fault.reason += ", this game version ";
        fault.reason += std::to_string(kProtocolVersion);
        return std::nullopt;
    }
    const std::string_view role = nextField(rest);
    if (role == "join") {
        if (!rest.empty()) {
            return refused(fault, "the joiner's greeting has more fields than it should");
        }
        return JoinHello{};
    }
    if (role != "host") {
        return refused(fault, "a greeting neither from a host nor from a joiner");
    }
    HostHello hello;
    // All the fields are cut off before the checks. In a greeting that is too short the last ones
    // come out empty, and plainNumber refuses an empty count of answers.
    const std::string_view time = nextField(rest);
    const std::string_view side = nextField(rest);
    const std::string_view background = nextField(rest);
    const std::string_view varies = nextField(rest);
    const std::string_view spread = nextField(rest);
    const std::string_view answers = nextField(rest);
    std::uint64_t bits = 0;
    long long count = 0;
    if (!machine::isTimeOfDay(time)) {
        return refused(fault, "the host's greeting has no time of day HH:MM:SS");
    }
    hello.timeOfDay = std::string(time);
    if (side != "1" && side != "2") {
        return refused(fault, "the host's greeting names no gun 1 or 2");
    }
    hello.hostSide = side[0] - '0';
    if (!hexNumber(background, 8, bits)) {
        return refused(fault, "the host's greeting has no background colour");
    }
    // Eight hexadecimal digits are 32 bits, so the cast loses nothing.
    hello.backgroundBits = static_cast<std::uint32_t>(bits);
    if (varies != "0" && varies != "1") {
        return refused(fault, "the host's greeting does not say whether the wind varies");
    }
    hello.windVaries = varies == "1";
    if (!hexNumber(spread, 8, bits)) {
        return refused(fault, "the host's greeting has no level of difficulty");
    }
    hello.windSpreadBits = static_cast<std::uint32_t>(bits);
    if (!plainNumber(answers, 0, kMostAnswers, count) || !rest.empty()) {
        return refused(fault, "the host's greeting does not end with the number of its answers");
    }
    hello.answers = static_cast<int>(count);
    return hello;
}

std::optional<Message> parseLine(std::string_view rest, ParseFault& fault) {
    TypedLine line;
    const std::size_t first = rest.find(' ');
    if (first == std::string_view::npos || rest.find(' ', first + 1) == std::string_view::npos) {
        return refused(fault, "a typed line without its number and time");
    }
    const std::string_view sequence = nextField(rest);
    const std::string_view time = nextField(rest);
    if (!plainNumber(sequence, 1, machine::kLongestRun, line.sequence) ||
        !plainNumber(time, 0, machine::kLongestRun, line.milliseconds)) {
        return refused(fault, "a typed line whose number or time is not a plain number in range");
    }
    // What is left is taken whole, not field by field, since spaces belong to the typed line.
    if (!unescaped(rest, line.codes, fault)) {
        return std::nullopt;
    }
    return line;
}

// A past line: two lower-case hexadecimal digits a code, "-" for an empty line.
void appendPastLine(std::string& out, std::string_view codes) {
    if (codes.empty()) {
        // An empty field would show only as a doubled space or a space at the end, which
        // parseMessage refuses.
        out += '-';
    }
    for (const char c : codes) {
        appendHex(out, static_cast<unsigned char>(c), 2);
    }
}

bool pastLine(std::string_view text, std::string& codes) {
    codes.clear();
    if (text == "-") {
        return true;
    }
    if (text.empty() || text.size() % 2 != 0 || text.size() / 2 > machine::kMaxLineLength) {
        return false;
    }
    for (std::size_t at = 0; at < text.size(); at += 2) {
        std::uint64_t code = 0;
        // Code 0 is refused here as it is in a typed line.
        if (!hexNumber(text.substr(at, 2), 2, code) || code == 0) {
            return false;
        }
        codes += static_cast<char>(code);
    }
    return true;
}

std::optional<Message> parseAgain(std::string_view rest, ParseFault& fault) {
    Again again;
    // The order of the four is the order formatMessage writes them in. A missing number comes out
    // empty and is refused.
    for (long long* count : {&again.lines, &again.yours, &again.yourTurns, &again.turns}) {
        if (!plainNumber(nextField(rest), 0, machine::kLongestRun, *count)) {
            return refused(fault, "a return's count of the run so far that is not four plain numbers");
        }
    }
    if (!rest.empty()) {
        return refused(fault, "a return's count of the run so far with more than four numbers");
    }
    return again;
}

std::optional<Message> parsePast(std::string_view rest, ParseFault& fault) {
    const std::string_view kind = nextField(rest);
    // Past messages carry at least one entry; pastMessages makes no message at all for an empty
    // run.
    if (rest.empty()) {
        return refused(fault, "a message of the run so far that holds nothing");
    }
    if (kind == "turns") {
        PastTurns turns;
        // A space at the end would end this loop unnoticed, but parseMessage has already refused
        // such a text.
        while (!rest.empty()) {
            std::uint64_t digest = 0;
            if (!hexNumber(nextField(rest), 16, digest)) {
                return refused(fault, "a past turn's digest that is not 16 hexadecimal digits");
            }
            turns.digests.push_back(digest);
        }
        return turns;
    }
    if (kind != "mine" && kind != "yours") {
        return refused(fault, "a message of the run so far neither of lines nor of turns");
    }
    PastLines lines{kind == "mine", {}};
    std::string codes;
    while (!rest.empty()) {
        if (!pastLine(nextField(rest), codes)) {
            return refused(fault, "a past line that is not its codes in hexadecimal digits, or -");
        }
        lines.lines.push_back(codes);
    }
    return lines;
}

}  // namespace

std::vector<Message> pastMessages(bool mine, const std::vector<std::string>& lines) {
    std::vector<Message> messages;
    std::string text;
    PastLines current{mine, {}};
    const std::string start = mine ? "past mine" : "past yours";
    for (const std::string& line : lines) {
        std::string written;
        appendPastLine(written, line);
        // The 1 is the space before the line. A message is closed only when it holds a line, so no
        // empty one is added.
        if (!current.lines.empty() && text.size() + 1 + written.size() > kLongestMessage) {
            messages.emplace_back(std::move(current));
            current = PastLines{mine, {}};
        }
        if (current.lines.empty()) {
            // The text serves only to measure the length that formatMessage will write: "past
            // mine" has 9 characters, and a line of two codes makes it 9 + 1 + 4 = 14.
            text = start;
        }
        text += ' ';
        text += written;
        current.lines.push_back(line);
    }
    if (!current.lines.empty()) {
        messages.emplace_back(std::move(current));
    }
    return messages;
}

std::vector<Message> pastMessages(const std::vector<std::uint64_t>& digests) {
    // "past turns" and a space and 16 digits a turn.
    constexpr std::size_t kTurnsAMessage = (kLongestMessage - 10) / 17;
    std::vector<Message> messages;
    for (std::size_t at = 0; at < digests.size(); at += kTurnsAMessage) {
        const auto from = digests.begin() + static_cast<std::ptrdiff_t>(at);
        // The last message takes what remains. Three turns make 10 + 3 * 17 = 61 characters.
        const auto to =
            digests.begin() + static_cast<std::ptrdiff_t>(std::min(at + kTurnsAMessage, digests.size()));
        messages.emplace_back(PastTurns{std::vector<std::uint64_t>(from, to)});
    }
    return messages;
}

std::string_view farewellName(Farewell reason) {
    return kFarewellNames[static_cast<std::size_t>(reason)];
}

std::optional<Message> parseMessage(std::string_view text, ParseFault& fault) {
    // Clears what an earlier call left, so an old otherVersion does not stick to a new fault.
    fault = ParseFault{};
    if (text.size() > kLongestMessage) {
        return refused(fault, "a message longer than any the game sends");
    }
    // Comes before the parsers, so the piece of the peer's version quoted in a reason is
    // printable.
    for (const char c : text) {
        if (!printable(c)) {
            return refused(fault, "a message with bytes outside printable text");
        }
    }
    std::string_view rest = text;
    const std::string_view kind = nextField(rest);
    if (kind == "line") {
        return parseLine(rest, fault);
    }
    // Only a typed line may end in a space; the fields of the others are never empty.
    if (text.ends_with(' ')) {
        return refused(fault, "a message of a kind the game does not know, or with a space at its end");
    }
    if (kind == "hello") {
        return parseHello(rest, fault);
    }
    if (kind == "turn") {
        TurnDigest digest;
        const std::string_view turn = nextField(rest);
        const std::string_view value = nextField(rest);
        if (!plainNumber(turn, 1, machine::kLongestRun, digest.turn) ||
            !hexNumber(value, 16, digest.digest) || !rest.empty()) {
            return refused(fault, "a turn's digest that is not a turn number and 16 hexadecimal digits");
        }
        return digest;
    }
    if (kind == "again") {
        return parseAgain(rest, fault);
    }
    if (kind == "past") {
        return parsePast(rest, fault);
    }
    // Comparing the sizes sends "beat 1" on to the refusal at the end.
    if (kind == "beat" && text.size() == kind.size()) {
        return Heartbeat{};
    }
    if (kind == "bye") {
        for (std::size_t i = 0; i < kFarewellNames.size(); ++i) {
            // The whole rest must match, so "bye left now" names no reason.
            if (rest == kFarewellNames[i]) {
                return Goodbye{static_cast<Farewell>(i)};
            }
        }
        return refused(fault, "a goodbye with no reason the game knows");
    }
    return refused(fault, "a message of a kind the game does not know");
}

std::string formatMessage(const Message& message) {
    std::string out;
    const auto greeting = [&out](std::string_view role) {
        out += "hello ";
        out += kGameName;
        out += ' ';
        out += std::to_string(kProtocolVersion);
        out += ' ';
        out += role;
    };
    // A local struct cannot use the function's variables, so it holds references to the output and
    // the greeting.
    struct Writer {
        std::string& out;
        const decltype(greeting)& greet;
        void operator()(const JoinHello& /*hello*/) const { greet("join"); }
        void operator()(const HostHello& hello) const {
            greet("host");
            out += ' ';
            out += hello.timeOfDay;
            out += ' ';
            out += std::to_string(hello.hostSide);
            out += ' ';
            appendHex(out, hello.backgroundBits, 8);
            out += hello.windVaries ? " 1 " : " 0 ";
            appendHex(out, hello.windSpreadBits, 8);
            out += ' ';
            out += std::to_string(hello.answers);
        }
        void operator()(const TypedLine& line) const {
            out += "line ";
            out += std::to_string(line.sequence);
            out += ' ';
            out += std::to_string(line.milliseconds);
            // Written even when the codes are empty, because parseLine needs this second space.
            out += ' ';
            appendEscaped(out, line.codes);
        }
        void operator()(const TurnDigest& digest) const {
            out += "turn ";
            out += std::to_string(digest.turn);
            out += ' ';
            appendHex(out, digest.digest, 16);
        }
        void operator()(const Heartbeat& /*beat*/) const { out += "beat"; }
        void operator()(const Again& again) const {
            out += "again";
            for (const long long count : {again.lines, again.yours, again.yourTurns, again.turns}) {
                out += ' ';
                out += std::to_string(count);
            }
        }
        void operator()(const PastLines& past) const {
            out += past.mine ? "past mine" : "past yours";
            for (const std::string& line : past.lines) {
                out += ' ';
                appendPastLine(out, line);
            }
        }
        void operator()(const PastTurns& past) const {
            out += "past turns";
            for (const std::uint64_t digest : past.digests) {
                out += ' ';
                appendHex(out, digest, 16);
            }
        }
        void operator()(const Goodbye& goodbye) const {
            out += "bye ";
            out += farewellName(goodbye.reason);
        }
    };
    // Calls the overload for the kind the message holds; a kind added to Message needs one here
    // and a branch in parseMessage.
    std::visit(Writer{out, greeting}, message);
    return out;
}

}  // namespace network
