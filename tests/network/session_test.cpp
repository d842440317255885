// The session between two machines over a scripted channel: the host's answers starting the
// joiner's run, the opponent's lines typed at the panel, the replay agreed by both, and every way
// a peer can break the game ending it with its reason and the right goodbye.
#include "network/session.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "effects/music.h"
#include "game/start_up.h"
#include "machine/scripted_host.h"
#include "network/digest.h"

namespace network {
namespace {

// Hands out the scripted messages, then nothing, or the end once `closedWith` is set.
class ScriptedChannel final : public Channel {
public:
    std::deque<std::string> incoming;
    // Looked at only once `incoming` is empty, so messages queued ahead of the end are still
    // delivered.
    std::string closedWith;
    std::vector<std::string> sent;

    void send(const std::string& text) override { sent.push_back(text); }
    // The wait is ignored, so a test with no message pending goes on at once instead of spending
    // real time.
    connection::Received receive(std::chrono::milliseconds /*wait*/) override {
        if (!incoming.empty()) {
            // Copies the text out before pop_front destroys it.
            connection::Received message{connection::Received::Kind::message, incoming.front()};
            incoming.pop_front();
            return message;
        }
        if (!closedWith.empty()) {
            return {connection::Received::Kind::closed, closedWith};
        }
        return {};
    }
};

// Stands in for the game's record: the session passes on the lines that count, and the tests
// compare them in order.
class Lines final : public machine::LineObserver {
public:
    std::vector<std::string> lines;
    // Stores a string of its own, because the view need not outlive the call.
    void lineEntered(std::string_view line) override { lines.emplace_back(line); }
};

// A machine whose session is the key source and line observer. The host closes after some frames,
// so that a wait for a message that never comes ends the test instead of holding it.
struct Table {
    // The settings hold the address of `record` and the callback holds `this`, so a Table must
    // stay where it was built. Helpers that hand one out therefore return it through a unique_ptr.
    explicit Table(bool host, int localSide = 1, bool relayed = false, bool returning = false) {
        scripted.framesBeforeClose = 2000;
        machine = std::make_unique<machine::Machine>();
        session = std::make_unique<Session>(
            *machine, channel,
            SessionSettings{host, localSide, 0, &record, relayed, returning,
                            [this](std::string_view note) { notes.emplace_back(note); }});
        // The session sits on both ends of the input: it supplies the keys the machine reads and
        // hears of the lines the machine completes. Tests that do not run the game call
        // lineEntered themselves in the machine's place.
        machine->keySource = session.get();
        machine->lineObserver = session.get();
    }
    // Runs one wait of the session or the game on the machine, the scripted host answering.
    template <typename T>
    T run(machine::Task<T> task) {
        return machine::runToEnd(*machine, scripted, std::move(task));
    }

    machine::testing::ScriptedHost scripted;
    std::unique_ptr<machine::Machine> machine;
    ScriptedChannel channel;
    Lines record;
    // Collects the session's notes in order; an empty note takes the one before it away.
    std::vector<std::string> notes;
    // Declared last so that it is destroyed first, while the channel, the record and the machine
    // it was given still exist.
    std::unique_ptr<Session> session;
};

// Reads what the session sent, one message each.
std::vector<Message> sentMessages(const ScriptedChannel& channel) {
    std::vector<Message> messages;
    for (const std::string& text : channel.sent) {
        ParseFault fault;
        const std::optional<Message> message = parseMessage(text, fault);
        EXPECT_TRUE(message) << text << ": " << fault.reason;
        if (message) {
            messages.push_back(*message);
        }
    }
    return messages;
}

// Gives an empty string if nothing was sent, which matches no expected goodbye.
std::string lastSent(const ScriptedChannel& channel) {
    return channel.sent.empty() ? std::string() : channel.sent.back();
}

// The keys the machine reads until the end of the line, as text.
std::string typedLine(Table& table) {
    std::string line;
    while (const std::optional<machine::Key> key = table.scripted.keyFor(*table.machine)) {
        if (key->kind == machine::Key::Kind::enter) {
            return line;
        }
        line += static_cast<char>(key->code);
    }
    // The mark keeps a line cut short by the end of the keys from passing for a complete one: "45"
    // without Enter gives "45<end>".
    return line + "<end>";
}

TEST(Session, TheJoinerStartsUpFromTheHostsAnswersAndComesToItsOptions) {
    Table table(false);
    // The greeting carries floats as their bits: 3f800000 is 1.0, and 40f00000 is 1.875 times 4,
    // so 7.5. The count of 5 covers the refused answer "25" as well, since the joiner has to type
    // the same lines as the host did, mistakes included.
    table.channel.incoming = {"hello shellduel 1 host 12:00:16 2 3f800000 1 40f00000 5",
                              "line 1 10 1",
                              "line 2 20 ",
                              "line 3 30 Y",
                              "line 4 40 25",
                              "line 5 50 7.5"};
    const std::optional<HostHello> hello = table.run(table.session->greetHost());
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->timeOfDay, "12:00:16");
    // The host took side 2, so this machine plays side 1.
    EXPECT_EQ(table.session->localSide(), 1);
    EXPECT_EQ(table.channel.sent.front(), "hello shellduel 1 join");

    state::GameOptions options;
    state::BattleState state;
    effects::MusicState music;
    // Runs the real start-up, whose questions are answered by the session from the host's lines.
    table.run(game::startUp(*table.machine, options, state, music));
    EXPECT_EQ(options.backgroundColour, 1.0F);
    EXPECT_TRUE(options.windVaries);
    EXPECT_EQ(options.windSpread, 7.5F);  // 25 was asked again
    // To be called after the start-up: it compares the options that came out with those in the
    // greeting and requires the announced answers to be used up exactly.
    EXPECT_TRUE(table.session->checkStartUp(options)) << table.session->failure();
    EXPECT_EQ(table.record.lines, (std::vector<std::string>{"1", "", "Y", "25", "7.5"}));
    EXPECT_EQ(table.scripted.next, 0U) << "no key of this machine's keyboard is read at start-up";
}

// Shared with the test of a returner's announced run further down. `reasonPart` is a piece of the
// failure text, while `goodbye` is the whole last message.
struct StartUpFault {
    std::string name;
    std::deque<std::string> incoming;
    std::string reasonPart;
    std::string goodbye;
};

TEST(Session, HostAnswersThatDoNotMatchTheStartUpEndTheGame) {
    // Answering N to the wind question ends the start-up after three answers. Two answers leave
    // that question open, and a fourth is left over. In the last case the number is right, but N
    // contradicts the greeting's varying wind of 7.5; the two runs disagree, so the goodbye is
    // "diverged" and not "fault".
    const std::vector<StartUpFault> cases = {
        {"too few answers",
         {"hello shellduel 1 host 12:00:16 1 3f800000 0 00000000 2", "line 1 0 1", "line 2 0 "},
         "do not finish",
         "bye fault"},
        {"too many answers",
         {"hello shellduel 1 host 12:00:16 1 3f800000 0 00000000 4", "line 1 0 1", "line 2 0 ", "line 3 0 N",
          "line 4 0 N"},
         "more start-up answers",
         "bye fault"},
        {"other options",
         {"hello shellduel 1 host 12:00:16 1 3f800000 1 40f00000 3", "line 1 0 1", "line 2 0 ", "line 3 0 N"},
         "other options",
         "bye diverged"},
    };
    for (const StartUpFault& fault : cases) {
        Table table(false);
        table.channel.incoming = fault.incoming;
        // The greeting itself is well formed in these cases; the fault shows only when the answers
        // meet the questions.
        ASSERT_TRUE(table.run(table.session->greetHost())) << fault.name;
        state::GameOptions options;
        state::BattleState state;
        effects::MusicState music;
        // Has to return even though the session may stop the machine in the middle of a question.
        table.run(game::startUp(*table.machine, options, state, music));
        EXPECT_FALSE(table.session->checkStartUp(options)) << fault.name;
        EXPECT_NE(table.session->failure().find(fault.reasonPart), std::string::npos)
            << fault.name << ": " << table.session->failure();
        EXPECT_EQ(lastSent(table.channel), fault.goodbye) << fault.name;
        EXPECT_FALSE(table.machine->running()) << fault.name;
    }
}

TEST(Session, TheHostSendsItsAnswersWithItsGreetingAfterItsStartUp) {
    Table table(true, 2);
    // These are typed at the host's own keyboard. The session hears them as the start-up runs and
    // keeps them for the greeting.
    table.scripted.line("1").line("").line("Y").line("7.5");
    table.channel.incoming = {"hello shellduel 1 join"};
    ASSERT_TRUE(table.run(table.session->awaitJoiner()));
    EXPECT_TRUE(table.channel.sent.empty()) << "the host greets once its start-up is over";
    state::GameOptions options;
    state::BattleState state;
    effects::MusicState music;
    table.run(game::startUp(*table.machine, options, state, music));
    // Sends the greeting and then the kept answers, so the joiner knows their number before the
    // first arrives. Four answers make five messages.
    table.session->sendHostHello("12:00:16", options);

    const std::vector<Message> sent = sentMessages(table.channel);
    ASSERT_EQ(sent.size(), 5U);
    const HostHello& hello = std::get<HostHello>(sent[0]);
    EXPECT_EQ(hello.timeOfDay, "12:00:16");
    EXPECT_EQ(hello.hostSide, 2);
    EXPECT_EQ(hello.backgroundBits, 0x3F800000U);
    EXPECT_TRUE(hello.windVaries);
    EXPECT_EQ(hello.windSpreadBits, 0x40F00000U);
    EXPECT_EQ(hello.answers, 4);
    const std::vector<std::string> answers = {"1", "", "Y", "7.5"};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const TypedLine& line = std::get<TypedLine>(sent[i + 1]);
        // Numbering starts at 1, and the start-up answers use up the first numbers of the same
        // series as the later lines.
        EXPECT_EQ(line.sequence, static_cast<long long>(i + 1));
        EXPECT_EQ(line.codes, answers[i]);
    }
}

// A host (side 1) that has been greeted, at an entry of the given side.
std::unique_ptr<Table> hostAtEntryOf(int shooter) {
    auto table = std::make_unique<Table>(true, 1);
    table->channel.incoming = {"hello shellduel 1 join"};
    EXPECT_TRUE(table->run(table->session->awaitJoiner()));
    // No start-up was run, so the greeting announces no answers and is the one message sent so
    // far. The next line of either side is therefore number 1.
    table->session->sendHostHello("12:00:16", state::GameOptions{});
    state::BattleState state;
    state.shooter = shooter == 1 ? state::SideId::left : state::SideId::right;
    // Tells the session whose entry it is: at side 1 this machine's keyboard is read, at side 2
    // the opponent's lines are typed.
    table->session->entryAsked(state);
    return table;
}

TEST(Session, TheOpponentsLinesAreTypedAtThePanelAndRecordedButNotSentBack) {
    const std::unique_ptr<Table> table = hostAtEntryOf(2);
    // The last line is escaped on the wire: \xE9 stands for one code and the doubled backslash for
    // one backslash, so two keys are typed before Enter.
    table->channel.incoming = {"line 1 100 0,0", "line 2 200 45,100", "line 3 300 \\xE9\\\\"};
    const std::size_t sentBefore = table->channel.sent.size();
    EXPECT_EQ(typedLine(*table), "0,0");
    // Reports the line as the machine would after Enter. The session has to know it for the
    // opponent's, recording it without sending it back.
    table->session->lineEntered("0,0");
    EXPECT_EQ(typedLine(*table), "45,100");
    table->session->lineEntered("45,100");
    EXPECT_EQ(typedLine(*table), "\xE9\\");
    // The third line was typed but not reported as entered, so it is absent from the record.
    EXPECT_EQ(table->record.lines, (std::vector<std::string>{"0,0", "45,100"}));
    EXPECT_EQ(table->channel.sent.size(), sentBefore);
    EXPECT_FALSE(table->session->failed()) << table->session->failure();
}

TEST(Session, OwnLinesAreSentNumberedAndRecorded) {
    auto table = std::make_unique<Table>(true, 1);
    table->channel.incoming = {"hello shellduel 1 join"};
    ASSERT_TRUE(table->run(table->session->awaitJoiner()));
    table->session->sendHostHello("12:00:16", state::GameOptions{});
    state::BattleState state;
    state.shooter = state::SideId::left;
    table->session->entryAsked(state);
    // This is no valid shot, yet it is sent too: the other machine must see the same refusal and
    // ask again.
    table->session->lineEntered("abc");
    table->session->lineEntered("45,100");
    const std::vector<Message> sent = sentMessages(table->channel);
    // The greeting and the two lines, which is why the lines begin at index 1.
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(std::get<TypedLine>(sent[1]).sequence, 1);
    EXPECT_EQ(std::get<TypedLine>(sent[1]).codes, "abc");
    EXPECT_EQ(std::get<TypedLine>(sent[2]).sequence, 2);
    // Times may be equal, as both lines can fall within the same millisecond.
    EXPECT_LE(std::get<TypedLine>(sent[1]).milliseconds, std::get<TypedLine>(sent[2]).milliseconds);
    EXPECT_EQ(table->record.lines, (std::vector<std::string>{"abc", "45,100"}));
}

struct PeerFault {
    std::string name;
    std::deque<std::string> incoming;
    // If set, the channel ends with this text after the last message, and the text has to reach
    // the failure reason.
    std::string closedWith;
    std::string reasonPart;
    std::string goodbye;
};

TEST(Session, APeerThatBreaksTheGameEndsItWithItsReasonAndTheRightGoodbye) {
    std::deque<std::string> flood;
    // Seventeen lines with correct numbers and times, so nothing but their quantity can be
    // refused.
    for (int i = 1; i <= 17; ++i) {
        flood.push_back("line " + std::to_string(i) + " 0 x");
    }
    // The goodbye tells the two sorts of ending apart. A peer that breaks the rules gets "bye
    // fault", while one that left, diverged by its own word or fell silent gets "bye left". A
    // goodbye must be the peer's last message, so the line after "bye left" is a fault even though
    // that line alone would be accepted.
    const std::vector<PeerFault> cases = {
        {"a line skipped", {"line 2 0 45,100"}, "", "out of order", "bye fault"},
        {"time going back", {"line 1 50 a", "line 2 40 b"}, "", "back in time", "bye fault"},
        {"a turn skipped", {"turn 2 0123456789abcdef"}, "", "turns came out of order", "bye fault"},
        {"lines far ahead", flood, "", "far more lines", "bye fault"},
        {"a second greeting", {"hello shellduel 1 join"}, "", "greeted out of turn", "bye fault"},
        {"a host's greeting to the host",
         {"hello shellduel 1 host 12:00:16 1 3f800000 0 00000000 0"},
         "",
         "greeted out of turn",
         "bye fault"},
        {"garbage", {"\x16\x03\x01 hello?"}, "", "printable", "bye fault"},
        {"an unknown message", {"fire 45 100"}, "", "does not know", "bye fault"},
        {"more after goodbye", {"bye left", "line 1 0 45,100"}, "", "after its goodbye", "bye fault"},
        {"the opponent left", {"bye left"}, "", "the opponent left the game", "bye left"},
        {"the opponent diverged", {"bye diverged"}, "", "no longer agrees", "bye left"},
        {"the connection lost",
         {},
         "the connection to the opponent was lost",
         "the connection to the opponent was lost",
         "bye left"},
        {"a silent opponent",
         {},
         "the opponent has sent nothing, not even a heartbeat, for 15 s",
         "for 15 s",
         "bye left"},
    };
    for (const PeerFault& fault : cases) {
        const std::unique_ptr<Table> table = hostAtEntryOf(2);
        table->channel.incoming = fault.incoming;
        table->channel.closedWith = fault.closedWith;
        // Several faults come behind a good message, such as the second line with time 40 after
        // 50, so reading goes on until the machine stops. The limit of 20 keeps a session that
        // misses the fault from looping here.
        for (int line = 0; line < 20 && table->machine->running(); ++line) {
            typedLine(*table);
        }
        EXPECT_TRUE(table->session->failed()) << fault.name;
        EXPECT_NE(table->session->failure().find(fault.reasonPart), std::string::npos)
            << fault.name << ": " << table->session->failure();
        EXPECT_EQ(lastSent(table->channel), fault.goodbye) << fault.name;
        EXPECT_FALSE(table->machine->running()) << fault.name;
        // At 2000 frames the scripted host closes by itself. Fewer frames show that the session
        // stopped the machine.
        EXPECT_LT(table->scripted.frames, 2000) << fault.name << ": the end was not seen at once";
    }
}

TEST(Session, AGreetingOfAnotherVersionIsAnsweredWithTheVersionGoodbye) {
    Table table(true);
    table.channel.incoming = {"hello shellduel 2 join"};
    EXPECT_FALSE(table.run(table.session->awaitJoiner()));
    // The reason gives both versions, so each player can see which side differs.
    EXPECT_NE(table.session->failure().find("protocol version 2, this game version 1"), std::string::npos)
        << table.session->failure();
    EXPECT_EQ(lastSent(table.channel), "bye version");
}

TEST(Session, NothingButAGreetingComesFirst) {
    Table table(true);
    // The proper greeting behind the line must not rescue the connection: the first message
    // decides.
    table.channel.incoming = {"line 1 0 45,100", "hello shellduel 1 join"};
    EXPECT_FALSE(table.run(table.session->awaitJoiner()));
    EXPECT_NE(table.session->failure().find("before its greeting"), std::string::npos)
        << table.session->failure();
}

TEST(Session, DigestsThatDifferAtATurnEndTheGameThereWhicheverComesFirst) {
    state::BattleState state;
    state::resetBattle(state);
    state.shooter = state::SideId::left;
    const std::string same = formatMessage(TurnDigest{1, battleDigest(state)});
    // Flipping the lowest bit guarantees another digest. The state is not changed between the two
    // turns, so this machine computes the same digest for turn 2 as for turn 1, and only the
    // peer's second one disagrees.
    const std::string other = formatMessage(TurnDigest{2, battleDigest(state) ^ 1U});
    for (const bool peerFirst : {false, true}) {
        const std::unique_ptr<Table> table = hostAtEntryOf(1);
        if (peerFirst) {
            table->channel.incoming = {same, other};
            // Asking for a key makes the session read its channel. Both digests arrive before any
            // turn has ended here and have to be kept, since there is nothing to compare them
            // with.
            table->run(table->session->nextKey());
            EXPECT_FALSE(table->session->failed()) << table->session->failure();
        }
        // Counts as turn 1. If the peer's digest is not here yet, the session keeps its own and
        // compares when the other arrives.
        table->session->turnEnded(state);
        EXPECT_FALSE(table->session->failed()) << "turn 1 agrees";
        if (!peerFirst) {
            table->channel.incoming = {same, other};
            table->run(table->session->nextKey());
            EXPECT_FALSE(table->session->failed()) << "turn 2 is not played here yet";
        }
        // Turn 2 ends here with the peer's digest already waiting, so the difference is found
        // within this call, in both orders.
        table->session->turnEnded(state);
        EXPECT_TRUE(table->session->failed()) << peerFirst;
        EXPECT_NE(table->session->failure().find("differs after turn 2"), std::string::npos)
            << table->session->failure();
        EXPECT_EQ(lastSent(table->channel), "bye diverged");
        EXPECT_FALSE(table->machine->running());
    }
}

struct ReplayAnswers {
    std::string own;
    std::string theirs;
    bool another;
    // The answer expected in the record, which may be the opponent's.
    std::string recorded;
};

TEST(Session, AnotherBattleOnlyWhenBothSaySoAndTheRecordHoldsTheAnswerThatDecided) {
    // Only a capital N at the start refuses, so "n" counts as agreement, and so does an empty
    // answer. An own refusal is recorded as typed, "NO" staying "NO". If only the opponent
    // refuses, a plain "N" is recorded, even for its "NO". When both agree, the own answer is
    // recorded.
    const std::vector<ReplayAnswers> cases = {
        {"Y", "Y", true, "Y"},  {"", "", true, ""},     {"YES", "n", true, "YES"}, {"Y", "N", false, "N"},
        {"", "NO", false, "N"}, {"N", "Y", false, "N"}, {"NO", "N", false, "NO"},
    };
    for (const ReplayAnswers& answers : cases) {
        const std::unique_ptr<Table> table = hostAtEntryOf(2);
        table->session->replayAsked();
        EXPECT_FALSE(table->run(table->session->nextKey())) << "each player answers at its own keyboard";
        table->session->lineEntered("Y,Y");  // asked again: not the answer
        // Takes the place of the line before it as the answer, because the game asks until one is
        // valid.
        table->session->lineEntered(answers.own);
        table->channel.incoming = {"line 1 0 " + answers.theirs};
        // Works out what the game would have made of the own answer. The test for empty has to
        // come first, as front() needs a character.
        const bool wanted = answers.own.empty() || answers.own.front() != 'N';
        // Waits for the opponent's answer and gives true only if both want to go on.
        EXPECT_EQ(table->run(table->session->anotherBattle(wanted)), answers.another)
            << answers.own << "/" << answers.theirs;
        EXPECT_EQ(table->session->gameOver(), !answers.another);
        EXPECT_EQ(table->record.lines, std::vector<std::string>{answers.recorded}) << answers.own;
        const std::vector<Message> sent = sentMessages(table->channel);
        ASSERT_FALSE(sent.empty());
        ASSERT_TRUE(std::holds_alternative<TypedLine>(sent.back()));
        EXPECT_EQ(std::get<TypedLine>(sent.back()).codes, answers.own) << "only the answer taken is sent";
        table->session->finish();
        // Leaving after both agreed to another battle breaks off a game still going, hence "bye
        // left"; after a refusal the game is over and the goodbye is "finished".
        EXPECT_EQ(lastSent(table->channel), answers.another ? "bye left" : "bye finished");
    }
}

TEST(Session, AnAnswerFollowedByTheOpponentsGoodbyeStillCounts) {
    const std::unique_ptr<Table> table = hostAtEntryOf(2);
    table->session->replayAsked();
    table->session->lineEntered("Y");
    // An opponent that refuses says goodbye and closes right after its answer. Both may arrive
    // before this side has settled the matter, and neither may turn a finished game into a
    // failure.
    table->channel.incoming = {"line 1 0 N", "bye finished"};
    table->channel.closedWith = "the opponent closed the connection";
    EXPECT_FALSE(table->run(table->session->anotherBattle(true)));
    EXPECT_FALSE(table->session->failed()) << table->session->failure();
    EXPECT_TRUE(table->session->gameOver());
}

}  // namespace
}  // namespace network

namespace network {
namespace {

// A battle as resetBattle leaves it, with the shooter set. Calls with the same side give the same
// digest, so tests can work out in advance what the session will send or expect.
state::BattleState atTurnOf(state::SideId shooter) {
    state::BattleState state;
    state::resetBattle(state);
    state.shooter = shooter;
    return state;
}

TEST(Session, TheOneWhoStaysWaitsForAReturnAndTellsItTheRunSoFar) {
    // The third argument makes the connection a relayed one, where "gone" and "back" have a
    // meaning.
    Table table(true, 1, true);
    table.scripted.line("1").line("").line("Y").line("7.5");
    table.channel.incoming = {"hello shellduel 1 join"};
    ASSERT_TRUE(table.run(table.session->awaitJoiner()));
    state::GameOptions options;
    state::BattleState ignored;
    effects::MusicState music;
    table.run(game::startUp(*table.machine, options, ignored, music));
    table.session->sendHostHello("12:00:16", options);
    // Kept because the returner has to be greeted with the very same text, start-up count
    // included.
    const std::string hello = table.channel.sent.front();
    const state::BattleState left = atTurnOf(state::SideId::left);
    // Cuts off "turn 1 ", seven characters, and leaves the 16 hexadecimal digits.
    const std::string digest = formatMessage(TurnDigest{1, battleDigest(left)}).substr(7);
    table.session->entryAsked(left);
    table.session->lineEntered("45,100");
    table.session->turnEnded(left);
    // The joiner's digest agrees with the host's for turn 1, so the host now holds one from each
    // side.
    table.channel.incoming = {"line 1 500 30,80", "turn 1 " + digest};
    table.session->entryAsked(atTurnOf(state::SideId::right));
    EXPECT_EQ(typedLine(table), "30,80");
    table.session->lineEntered("30,80");

    // The relay says the joiner is gone: the host waits, and is told to say so.
    table.session->entryAsked(left);
    table.channel.incoming = {"gone"};
    // Lets the session read its channel while a key is awaited; a drop noticed here leads to a
    // note, not to a failure.
    table.session->keyAwaited();
    EXPECT_EQ(table.notes, (std::vector<std::string>{std::string(kWaitingForReturn)}));
    // Back: the greeting again, the count, the host's lines, the joiner's and the host's digests.
    const std::size_t before = table.channel.sent.size();
    table.channel.incoming = {"back"};
    table.session->keyAwaited();
    EXPECT_EQ(table.notes.back(), "");
    const std::vector<std::string> told(table.channel.sent.begin() + static_cast<std::ptrdiff_t>(before),
                                        table.channel.sent.end());
    // The four counts are the host's lines, the joiner's lines, the joiner's digests the host
    // holds, and the host's own digests. Five lines are the four start-up answers and "45,100".
    // Past lines go as hexadecimal codes: "7.5" is 372e35, and "-" is the empty answer.
    EXPECT_EQ(told, (std::vector<std::string>{hello, "again 5 1 1 1", "past mine 31 - 59 372e35 34352c313030",
                                              "past yours 33302c3830", "past turns " + digest}));
    // The returned joiner's clock starts again; its lines go on from its last.
    table.channel.incoming = {"line 2 10 20,20"};
    table.session->entryAsked(atTurnOf(state::SideId::right));
    EXPECT_EQ(typedLine(table), "20,20");
    EXPECT_FALSE(table.session->failed()) << table.session->failure();
}

TEST(Session, TheRelaysWordIsTakenOnlyFromARelay) {
    // This Table is not relayed, so the word comes from the opponent itself and is treated like
    // any unknown message.
    const std::unique_ptr<Table> table = hostAtEntryOf(1);
    table->channel.incoming = {"gone"};
    table->session->keyAwaited();
    EXPECT_NE(table->session->failure().find("does not know"), std::string::npos)
        << table->session->failure();
}

// A joiner back after its drop, at the left gun: the host's greeting and the run so far, two turns
// of which the host had the first one's digest.
std::unique_ptr<Table> returnedJoiner(const std::string& pastDigests) {
    auto table = std::make_unique<Table>(false, 1, true, true);
    // Of the five host lines, the greeting assigns four to the start-up, which leaves "30,80" for
    // the battle. The last two counts differ: the host held one digest from this joiner but had
    // two of its own, so the joiner still owes its second.
    table->channel.incoming = {"hello shellduel 1 host 12:00:16 2 3f800000 1 40f00000 4", "again 5 1 1 2",
                               "past mine 31 - 59 372e35 33302c3830", "past yours 34352c313030",
                               "past turns " + pastDigests};
    // Comes back only when all the announced lines and digests have arrived.
    EXPECT_TRUE(table->run(table->session->greetHost()));
    state::GameOptions options;
    state::BattleState ignored;
    effects::MusicState music;
    table->run(game::startUp(*table->machine, options, ignored, music));
    EXPECT_TRUE(table->session->checkStartUp(options)) << table->session->failure();
    return table;
}

TEST(Session, AReturnerTypesTheRunSoFarAgainAndSendsOnlyWhatIsNew) {
    const state::BattleState left = atTurnOf(state::SideId::left);
    const state::BattleState right = atTurnOf(state::SideId::right);
    const std::string first = formatMessage(TurnDigest{1, battleDigest(left)}).substr(7);
    const std::string second = formatMessage(TurnDigest{2, battleDigest(right)}).substr(7);
    const std::unique_ptr<Table> table = returnedJoiner(first + " " + second);
    EXPECT_TRUE(table->channel.sent.empty()) << "a returner does not greet again";
    table->session->entryAsked(left);
    // It is this side's own turn, yet the line comes from the run so far instead of the keyboard.
    EXPECT_EQ(typedLine(*table), "45,100") << "its own line from before the drop";
    // The host has this line already, so it is compared with the old one and recorded but not
    // sent.
    table->session->lineEntered("45,100");
    table->session->turnEnded(left);
    table->session->entryAsked(right);
    EXPECT_EQ(typedLine(*table), "30,80");
    table->session->lineEntered("30,80");
    table->session->turnEnded(right);
    table->session->entryAsked(left);
    // The run so far is used up, so from here on own lines are new and go out. This one is number
    // 2, after the one from before the drop.
    table->session->lineEntered("10,10");
    EXPECT_FALSE(table->session->failed()) << table->session->failure();
    // The record is that of a run without a break, replayed lines included.
    EXPECT_EQ(table->record.lines,
              (std::vector<std::string>{"1", "", "Y", "7.5", "45,100", "30,80", "10,10"}));
    const std::vector<Message> sent = sentMessages(table->channel);
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(std::get<TurnDigest>(sent[0]).turn, 2) << "the host had the first turn's digest";
    EXPECT_EQ(std::get<TypedLine>(sent[1]).sequence, 2);
    EXPECT_EQ(std::get<TypedLine>(sent[1]).codes, "10,10");
}

TEST(Session, AReturnerWhoseRunDiffersFromTheOneItHadEndsTheGame) {
    const state::BattleState left = atTurnOf(state::SideId::left);
    const std::string first = formatMessage(TurnDigest{1, battleDigest(left)}).substr(7);
    const std::string other = formatMessage(TurnDigest{1, battleDigest(left) ^ 1U}).substr(7);
    {
        // Its computer types another line than the one the host had.
        const std::unique_ptr<Table> table = returnedJoiner(first + " " + first);
        // The replay expects "45,100" at this entry. Another line means the two machines no longer
        // play the same battle, so the goodbye is "diverged".
        table->session->entryAsked(left);
        table->session->lineEntered("45,101");
        EXPECT_NE(table->session->failure().find("differs from the one it typed before"), std::string::npos)
            << table->session->failure();
        EXPECT_EQ(lastSent(table->channel), "bye diverged");
    }
    {
        // Its first turn comes out other than the host's.
        const std::unique_ptr<Table> table = returnedJoiner(other + " " + first);
        table->session->entryAsked(left);
        table->session->lineEntered("45,100");
        table->session->turnEnded(left);
        EXPECT_NE(table->session->failure().find("after turn 1"), std::string::npos)
            << table->session->failure();
    }
}

TEST(Session, TheRunSoFarComesOnlyAsAnnounced) {
    const std::string hello = "hello shellduel 1 host 12:00:16 2 3f800000 1 40f00000 0";
    // Each count is a limit: with "again 1 0 0 0" a single line of the host may follow, so "past
    // mine 41 42" is one too many. Ordinary lines have to wait until the announced run is
    // complete, and the count itself must come right after the greeting, once.
    const std::vector<StartUpFault> cases = {
        {"no count", {hello, "line 1 0 x"}, "did not say how much", "bye fault"},
        {"a line before the whole",
         {hello, "again 1 0 0 0", "line 1 0 x"},
         "before the whole run so far",
         "bye fault"},
        {"more lines", {hello, "again 1 0 0 0", "past mine 41 42"}, "more of its past lines", "bye fault"},
        {"more of its own", {hello, "again 0 1 0 0", "past yours 41 42"}, "more of this game's", "bye fault"},
        {"more turns",
         {hello, "again 0 0 0 1", "past turns 0123456789abcdef 0123456789abcdef"},
         "more of its past turns",
         "bye fault"},
        {"twice", {hello, "again 1 0 0 0", "again 1 0 0 0"}, "twice", "bye fault"},
    };
    for (const StartUpFault& fault : cases) {
        Table table(false, 1, true, true);
        table.channel.incoming = fault.incoming;
        // The run so far is read as part of the greeting, so these faults show here, before any
        // start-up.
        EXPECT_FALSE(table.run(table.session->greetHost())) << fault.name;
        EXPECT_NE(table.session->failure().find(fault.reasonPart), std::string::npos)
            << fault.name << ": " << table.session->failure();
        EXPECT_EQ(lastSent(table.channel), fault.goodbye) << fault.name;
    }
    // Nobody returning is told the run so far.
    Table table(false);
    table.channel.incoming = {hello, "again 0 0 0 0"};
    table.run(table.session->greetHost());
    // A joiner that is not returning does not wait for a count. If one arrives all the same, it is
    // refused by the time a key is asked for, even with all four numbers zero.
    table.run(table.session->nextKey());
    EXPECT_NE(table.session->failure().find("out of turn"), std::string::npos) << table.session->failure();
}

}  // namespace
}  // namespace network
