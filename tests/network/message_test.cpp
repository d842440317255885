// The messages on the wire: every kind written and read back the same, and what a hostile or
// foreign peer might send refused with the right reason.
#include "network/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/line_input.h"

namespace network {
namespace {

// Checks the text form of messages in both directions. formatMessage must give the exact text
// listed, and parseMessage must turn that text into a message of the same kind that formats
// identically. Long content is tried at its limits, including a run so far that pastMessages
// splits over several messages and the reader joins again in order. The later tests feed
// parseMessage altered or foreign text and look at the ParseFault it fills in: a reason, and
// whether the greeting was of another version or game.
struct Written {
    Message message;
    std::string text;
};

TEST(Messages, EveryKindIsWrittenAsExpectedAndReadBackTheSame) {
    const std::vector<Written> cases = {
        {JoinHello{}, "hello shellduel 1 join"},
        {HostHello{"09:05:59", 2, 0x3F800000U, true, 0x40F00000U, 4},
         "hello shellduel 1 host 09:05:59 2 3f800000 1 40f00000 4"},
        {HostHello{"23:59:00", 1, 0xFFC00000U, false, 0U, 0},
         "hello shellduel 1 host 23:59:00 1 ffc00000 0 00000000 0"},
        {TypedLine{1, 0, "45,100"}, "line 1 0 45,100"},
        {TypedLine{7, 123456, ""}, "line 7 123456 "},
        {TypedLine{2, 5, " a\\b "}, "line 2 5  a\\\\b "},
        {TypedLine{3, 9, std::string("\x01\x1A\x7F\xE9\xFF", 5)}, "line 3 9 \\x01\\x1A\\x7F\\xE9\\xFF"},
        {TurnDigest{12, 0x0123456789ABCDEFULL}, "turn 12 0123456789abcdef"},
        {Heartbeat{}, "beat"},
        {Goodbye{Farewell::finished}, "bye finished"},
        {Goodbye{Farewell::diverged}, "bye diverged"},
        {Goodbye{Farewell::busy}, "bye busy"},
        {Goodbye{Farewell::version}, "bye version"},
        {Again{12, 7, 9, 10}, "again 12 7 9 10"},
        {Again{0, 0, 0, 0}, "again 0 0 0 0"},
        {PastLines{true, {"45,100", "", std::string("\x01\xFF", 2)}}, "past mine 34352c313030 - 01ff"},
        {PastLines{false, {"N"}}, "past yours 4e"},
        {PastTurns{{0x0123456789ABCDEFULL, 0}}, "past turns 0123456789abcdef 0000000000000000"},
    };
    for (const Written& written : cases) {
        EXPECT_EQ(formatMessage(written.message), written.text);
        ParseFault fault;
        const std::optional<Message> read = parseMessage(written.text, fault);
        // Has to be an assertion, since the result is dereferenced next.
        ASSERT_TRUE(read) << written.text << ": " << fault.reason;
        // Comparing the second writing with the text covers the field values; the index below adds
        // that the same alternative of the variant came back.
        EXPECT_EQ(formatMessage(*read), written.text);
        EXPECT_EQ(read->index(), written.message.index()) << written.text;
    }
}

TEST(Messages, ALineOfTheLongestLengthOfEveryCodeButZeroGoesThrough) {
    // Code 0 is left out because the parser refuses it, which leaves 255 codes, exactly the
    // longest line.
    std::string codes;
    for (int code = 1; code < 256; ++code) {
        codes += static_cast<char>(code);
    }
    ASSERT_EQ(codes.size(), machine::kMaxLineLength);
    const std::string text = formatMessage(TypedLine{1, 0, codes});
    EXPECT_LE(text.size(), kLongestMessage);
    ParseFault fault;
    const std::optional<Message> read = parseMessage(text, fault);
    ASSERT_TRUE(read) << fault.reason;
    EXPECT_EQ(std::get<TypedLine>(*read).codes, codes);
}

TEST(Messages, TheRunSoFarIsPackedIntoAsFewMessagesAsHoldItAndReadBackWhole) {
    std::string longest;
    for (int code = 1; code < 256; ++code) {
        longest += static_cast<char>(code);
    }
    // In hexadecimal with a space before each line, the first seven lines and "past yours" come to
    // 1,056 characters. The next longest line adds 511 more, so it moves to the second message
    // together with "N". The empty line goes as a lone "-".
    const std::vector<std::string> lines = {"1", "", "Y", "5", longest, "45,100", longest, longest, "N"};
    const std::vector<Message> messages = pastMessages(false, lines);
    // A longest line is 510 hexadecimal digits: two fit in a message with the short ones, the third
    // would take it past 1,100 bytes and opens the next.
    EXPECT_EQ(messages.size(), 2U);
    std::vector<std::string> read;
    for (const Message& message : messages) {
        const std::string text = formatMessage(message);
        EXPECT_LE(text.size(), kLongestMessage);
        ParseFault fault;
        const std::optional<Message> back = parseMessage(text, fault);
        ASSERT_TRUE(back) << text << ": " << fault.reason;
        const auto& past = std::get<PastLines>(*back);
        // The side is repeated in each part, so a part can be read without the one before it.
        EXPECT_FALSE(past.mine);
        // Parts are appended in the order they were made; the lines carry no numbers of their own
        // here, so order is all that places them.
        read.insert(read.end(), past.lines.begin(), past.lines.end());
    }
    EXPECT_EQ(read, lines);
    // Nothing to tell means no message at all, in keeping with the parser, which refuses "past
    // mine" without lines.
    EXPECT_TRUE(pastMessages(true, {}).empty());

    std::vector<std::uint64_t> digests;
    for (std::uint64_t turn = 1; turn <= 200; ++turn) {
        // Multiplying by an odd number modulo 2^64 gives 200 different digests, so a lost, doubled
        // or misplaced one shows up in the comparison. At 17 characters each they need 3,400, more
        // than one message holds.
        digests.push_back(turn * 0x9E3779B97F4A7C15ULL);
    }
    std::vector<std::uint64_t> digestsRead;
    for (const Message& message : pastMessages(digests)) {
        const std::string text = formatMessage(message);
        EXPECT_LE(text.size(), kLongestMessage);
        ParseFault fault;
        const std::optional<Message> back = parseMessage(text, fault);
        ASSERT_TRUE(back) << fault.reason;
        const auto& past = std::get<PastTurns>(*back).digests;
        digestsRead.insert(digestsRead.end(), past.begin(), past.end());
    }
    EXPECT_EQ(digestsRead, digests);
}

struct Refused {
    std::string text;
    std::string reasonPart;
};

TEST(Messages, WhatNoSenderOfThisVersionWritesIsRefusedWithItsReason) {
    const std::string longest(machine::kMaxLineLength, 'A');
    // Most cases are one step away from a text that is accepted, so that the expected reason can
    // only come from the rule meant. Length of the whole message is judged before its content: the
    // text with kLongestMessage letters is "longer than any", while 256 letters fit a message but
    // exceed the line input by one.
    const std::vector<Refused> cases = {
        {"", "kind"},
        {"launch 1 2", "kind"},
        {"line 1 0 " + longest + "A", "longer than the line input"},
        {"line 1 0 " + std::string(kLongestMessage, 'A'), "longer than any"},
        {"line 1 0 \\x00", "code 0"},
        {"line 1 0 \\x41", "escapes a printable"},
        {"line 1 0 \\xe9", "backslash"},
        {"line 1 0 \\", "backslash"},
        {"line 1 0 tab\there", "printable"},
        {std::string("line 1 0 \xC3\xA9", 11), "printable"},
        {"line 1 0 a\nline 2 0 b", "printable"},
        {"line 0 0 45,100", "number"},
        {"line 01 0 45,100", "number"},
        {"line -1 0 45,100", "number"},
        {"line 1 1000000000001 x", "number"},
        {"line 1 0", "number and time"},
        {"line 1", "number and time"},
        {"turn 0 0123456789abcdef", "digest"},
        {"turn 1 0123456789ABCDEF", "digest"},
        {"turn 1 0123456789abcde", "digest"},
        {"turn 1 0123456789abcdef ", "space at its end"},
        {"turn 1  0123456789abcdef", "digest"},
        {"beat ", "space at its end"},
        {"hello shellduel 1 join ", "space at its end"},
        {"bye", "reason"},
        {"bye later", "reason"},
        {"hello shellduel 1 visitor", "neither"},
        {"hello shellduel 1 join extra", "more fields"},
        {"hello shellduel 1 host 24:00:00 1 3f800000 0 00000000 3", "time of day"},
        {"hello shellduel 1 host 12:00:07 3 3f800000 0 00000000 3", "gun"},
        {"hello shellduel 1 host 12:00:07 1 3F800000 0 00000000 3", "background"},
        {"hello shellduel 1 host 12:00:07 1 3f800000 2 00000000 3", "wind varies"},
        {"hello shellduel 1 host 12:00:07 1 3f800000 0 00000000 1001", "answers"},
        {"hello shellduel 1 host 12:00:07 1 3f800000 0 00000000", "answers"},
        {"again 1 2 3", "four plain numbers"},
        {"again 1 2 3 4 5", "more than four"},
        {"again 1 02 3 4", "four plain numbers"},
        {"again 1 2 -3 4", "four plain numbers"},
        {"past mine", "holds nothing"},
        {"past mine ", "space at its end"},
        {"past theirs 41", "neither of lines nor of turns"},
        {"past mine 4", "hexadecimal digits, or -"},
        {"past mine 4A", "hexadecimal digits, or -"},
        {"past mine 00", "hexadecimal digits, or -"},
        {"past mine --", "hexadecimal digits, or -"},
        {"past mine 41  42", "hexadecimal digits, or -"},
        {"past mine " + std::string(2 * (machine::kMaxLineLength + 1), '4'), "hexadecimal digits, or -"},
        {"past turns 0123456789abcde", "16 hexadecimal digits"},
        {"past turns 0123456789ABCDEF", "16 hexadecimal digits"},
    };
    for (const Refused& refused : cases) {
        ParseFault fault;
        EXPECT_FALSE(parseMessage(refused.text, fault)) << refused.text;
        // Only a part of the reason is compared, so its wording may change around that part.
        EXPECT_NE(fault.reason.find(refused.reasonPart), std::string::npos)
            << refused.text << " gave: " << fault.reason;
        // Faulty greetings of version 1 are in the list too, and they must count as malformed, not
        // as another version.
        EXPECT_FALSE(fault.otherVersion) << refused.text;
    }
}

TEST(Messages, AGreetingOfAnotherVersionOrGameIsToldApartAndNamesTheVersion) {
    ParseFault fault;
    EXPECT_FALSE(parseMessage("hello shellduel 2 join", fault));
    EXPECT_TRUE(fault.otherVersion);
    EXPECT_NE(fault.reason.find("version 2"), std::string::npos) << fault.reason;
    // A later version may write its greeting differently: nothing after the version is read.
    EXPECT_FALSE(parseMessage("hello shellduel 17 whatever comes here", fault));
    EXPECT_TRUE(fault.otherVersion);
    // Another game's greeting sets the same flag as another version; only the reason tells the two
    // apart.
    EXPECT_FALSE(parseMessage("hello chess 1 join", fault));
    EXPECT_TRUE(fault.otherVersion);
    EXPECT_NE(fault.reason.find("not a shellduel"), std::string::npos) << fault.reason;
}

}  // namespace
}  // namespace network
