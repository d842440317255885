// A game over the network: the connection to the opponent, the session on the machine, their end.
#include "app/network_game.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/kept_seats.h"
#include "hosts/websocket/websocket_link.h"
#include "machine/clock.h"
#include "network/channel.h"
#include "network/message.h"
#include "network/room_code.h"
#include "network/session.h"

namespace app {

namespace {

// The session's channel over the WebSocket.
class LinkChannel final : public network::Channel {
public:
    // Only a reference is kept, so the link has to outlive this adapter. NetworkGame::open makes
    // the link first and wraps it only once the connection has been opened.
    explicit LinkChannel(hosts::websocket::WebSocketLink& link) : link_(link) {}
    void send(const std::string& text) override { link_.send(text); }
    connection::Received receive(std::chrono::milliseconds wait) override { return link_.receive(wait); }

private:
    hosts::websocket::WebSocketLink& link_;
};

}  // namespace

// The order of the pointers matters: members are destroyed from the last to the first, so the
// session goes before the channel it uses, and the channel before the link it refers to. After a
// failed opening the channel and the session stay null, and only the link is there.
struct NetworkGame::Parts {
    machine::Machine& machine;
    std::unique_ptr<hosts::websocket::WebSocketLink> link;
    std::unique_ptr<LinkChannel> channel;
    std::unique_ptr<network::Session> session;
    // The host's comes from --time, the machine's clock or the kept seat; the joiner's comes from
    // the host's greeting. Only the host sends it on, in startedUp.
    std::string timeOfDay;
    // ready and finish look here before they touch the session, which does not exist when the
    // opening failed.
    std::string openingFailure;  // why a relay gave no seat
    // Empty in a game without a relay, and then finish has no seat to forget.
    std::string room;            // the relay's room, whose seat is kept until the game ends
    std::string secret;          // the seat's
    bool hosting = false;
    // 1 is left, 2 is right and 0 means there is nothing to check; the numbers are those of the
    // session's localSide.
    int computerSide = 0;  // the joiner's --computer, checked against the side the host gives
};

namespace {

constexpr int kNetworkFault = 3;

void report(const std::string& message) {
    std::fprintf(stderr, "shellduel: %s\n", message.c_str());
}

// One line on the emulated screen until start-up clears it.
void showOnScreen(machine::Machine& machine, const std::string& text) {
    // The text is cut to 39 characters, the width showReason uses too, so a long host name cannot
    // run past the one line.
    machine.screen.locate(1, 1);
    machine.screen.printText(text.substr(0, 39), true);
}

// The reason, in words, on the bottom rows of the screen.
void showReason(machine::Screen& screen, std::string_view reason) {
    // Words are gathered greedily into lines of at most 39 characters, and the finished lines are
    // then printed upwards from row 25.
    constexpr std::size_t kWidth = 39;
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < reason.size()) {
        // The last word has no blank after it; find then gives npos, which min turns into the end
        // of the text.
        const std::size_t end = std::min(reason.find(' ', at), reason.size());
        // A word longer than a whole line is cut to 39 characters and its rest is dropped, so no
        // line can grow wider than kWidth.
        const std::string_view word = reason.substr(at, std::min(end - at, kWidth));
        // The 1 is the blank between the words: a line of 30 characters still takes a word of 8
        // (30 + 1 + 8 = 39), but a word of 9 starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) {
            line += ' ';
        }
        line += word;
        // This steps over the blank. After the last word it lands one past the end, which ends the
        // loop.
        at = end + 1;
    }
    // The line still being filled is added here, so there is at least one line even for an empty
    // reason.
    lines.push_back(line);
    // At most four rows are used; of a longer reason only the first four lines are shown.
    const int rows = static_cast<int>(std::min<std::size_t>(lines.size(), 4));
    for (int i = 0; i < rows; ++i) {
        // One line goes to row 25; four lines go to rows 22 to 25.
        screen.locate(25 - rows + 1 + i, 1);
        std::string padded = lines[static_cast<std::size_t>(i)];
        // Blanks up to the full width cover what the game had drawn in these columns.
        padded.resize(kWidth, ' ');
        screen.printText(padded, false);
    }
}

// An address with colons of its own, as in IPv6, gets brackets, so that a port written after it
// can be told apart: ::1 becomes [::1].
std::string hostName(const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// A relay's address as the friend writes it for --relay, the port only when not the scheme's own.
std::string relayPlace(const CommandLine& commandLine) {
    std::string place = hostName(commandLine.address);
    // 443 is the default of wss and https, 80 that of ws and http, so the same text serves both
    // relayName and pageAddress. A secure relay on port 80 is still written with its :80.
    if (commandLine.port != (commandLine.relaySecure ? 443 : 80)) {
        place += ':';
        place += std::to_string(commandLine.port);
    }
    return place;
}

std::string relayName(const CommandLine& commandLine) {
    std::string name = commandLine.relaySecure ? "" : "ws://";
    name += relayPlace(commandLine);
    return name;
}

std::string pageAddress(const CommandLine& commandLine, const std::string& code) {
    std::string address = commandLine.relaySecure ? "https://" : "http://";
    address += relayPlace(commandLine);
    address += "/?room=";
    address += code;
    return address;
}

// The relay's first message, which names the room of the seat it gave and the seat's secret; none,
// with the reason in `failure`, when it gave none.
// The wait goes on frame by frame, with the screen in view, where the link cannot wait itself.
machine::Task<std::optional<network::RoomOpening>> awaitOpening(
    machine::Machine& machine, hosts::websocket::WebSocketLink& link, std::chrono::milliseconds wait,
    const CommandLine& commandLine, std::string& failure, const std::optional<KeptSeat>& kept) {
    // Each receive blocks for at most this long, so the screen gets a frame between two looks at
    // the link.
    constexpr std::chrono::milliseconds kPoll{10};
    // The steady clock keeps the deadline right when the system's time is changed meanwhile.
    const auto until = std::chrono::steady_clock::now() + wait;
    connection::Received first = link.receive(std::min(wait, kPoll));
    // A message, a closed link, a stopped machine or the deadline ends the wait. The last two both
    // leave the kind at nothing and share one answer below.
    while (first.kind == connection::Received::Kind::nothing && machine.running() &&
           std::chrono::steady_clock::now() < until) {
        co_await machine.animationFrame();
        first = link.receive(kPoll);
    }
    switch (first.kind) {
        case connection::Received::Kind::closed:
            failure = first.text;
            co_return std::nullopt;
        case connection::Received::Kind::nothing:
            failure = "the relay " + relayName(commandLine) + " gave no seat in " +
                      std::to_string(wait.count() / 1000) + " s";
            co_return std::nullopt;
        case connection::Received::Kind::message:
            break;
    }
    // A player returning to its seat is told it is back; its secret is the one it kept.
    if (kept) {
        // On a return the relay names no room, so any other text, even a proper room opening,
        // counts as a wrong answer.
        if (first.text != network::kOpponentBack) {
            failure = relayName(commandLine) + " did not answer as a shellduel relay";
            co_return std::nullopt;
        }
        // Built from what this machine already knows, so that open goes on in the same way for a
        // new seat and a kept one.
        co_return network::RoomOpening{commandLine.room, kept->secret};
    }
    std::optional<network::RoomOpening> opening = network::readRoomOpening(first.text);
    // NEW takes whatever code the relay made up; a code that was asked for has to come back
    // unchanged, or this is another room than the friend's.
    if (!opening || (commandLine.room != network::kNewRoom && opening->code != commandLine.room)) {
        failure = relayName(commandLine) + " did not answer as a shellduel relay";
        co_return std::nullopt;
    }
    co_return opening;
}

}  // namespace

NetworkGame::NetworkGame(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Defaulted here and not in the header, because unique_ptr can delete Parts only where the whole
// type is known.
NetworkGame::~NetworkGame() = default;

// Makes the link, gets the relay's seat if there is a room, then builds channel and session and
// greets the opponent. Null means the reason was already reported. A game that is not ready comes
// back as an object, so that the caller can let finish say why. The machine and the command line
// are held by reference across every co_await and must outlive the task.
machine::Task<std::unique_ptr<NetworkGame>> NetworkGame::open(machine::Machine& machine,
                                                              const CommandLine& commandLine,
                                                              int keyMilliseconds, ShowNote showNote) {
    hosts::websocket::LinkSettings settings;
    // The same limit serves as the wait for the relay's opening message further down.
    settings.silence = std::chrono::milliseconds(commandLine.peerTimeoutMilliseconds);
    settings.allowedOrigins = commandLine.allowedOrigins;
    settings.heartbeat = network::formatMessage(network::Heartbeat{});
    settings.taken = network::formatMessage(network::Goodbye{network::Farewell::busy});
    auto parts =
        std::unique_ptr<Parts>(new Parts{machine, nullptr, nullptr, nullptr, {}, {}, {}, {}, false, 0});
    parts->computerSide = commandLine.computerLeft ? 1 : (commandLine.computerRight ? 2 : 0);
    // A seat kept in the room from before this machine's connection was lost: the game returns to it,
    // in the role it had.
    const std::optional<KeptSeat> kept = commandLine.room.empty() || commandLine.room == network::kNewRoom
                                             ? std::nullopt
                                             : keptSeat(commandLine.room);
    // The kept role wins over the command line's: a host coming back types --room CODE, which
    // roleOf reads as joining.
    const bool hosting = kept ? kept->hosting : commandLine.network == NetworkRole::host;
    parts->hosting = hosting;
    if (!commandLine.room.empty()) {
        std::string path = "/room/";
        path += commandLine.room;
        if (kept) {
            path += network::kReturnPath;
        }
        const hosts::websocket::Destination relay{commandLine.address, commandLine.port, path,
                                                  commandLine.relaySecure, commandLine.authorities};
        parts->link = hosts::websocket::WebSocketLink::join(relay, settings);
        if (kept) {
            // The secret goes out before awaitOpening, which waits for the relay's answer to it.
            parts->link->send(network::returnMessage(kept->secret));
        }
        showOnScreen(machine, "REACHING THE RELAY " + hostName(commandLine.address));
        const std::optional<network::RoomOpening> opening = co_await awaitOpening(
            machine, *parts->link, settings.silence, commandLine, parts->openingFailure, kept);
        if (!opening) {
            // This game has a link but no session, so inputs, localSide, watcher and startedUp
            // must not be called on it; ready says no and finish gives the reason.
            co_return std::unique_ptr<NetworkGame>(new NetworkGame(std::move(parts)));
        }
        const std::string& code = opening->code;
        parts->room = code;
        parts->secret = opening->secret;
        // Kept as soon as the seat is given, so that a connection lost at any later point finds
        // it. A host keeps the time of day too, to start the same run again; a joiner's stays
        // empty, as the host's greeting tells it.
        keepSeat(code, kept ? *kept
                            : KeptSeat{opening->secret, hosting,
                                       hosting ? commandLine.time.value_or(machine.clock.timeOfDay())
                                               : std::string()});
        if (kept) {
            report("back in room " + code + "; the run so far is typed again");
            showOnScreen(machine, "ROOM " + code + ": BACK IN THE ROOM");
        } else if (hosting) {
            std::printf(
                "shellduel: room %s is open; the friend plays with --room %s --relay %s or opens %s\n",
                code.c_str(), code.c_str(), relayName(commandLine).c_str(),
                pageAddress(commandLine, code).c_str());
            // Standard output into a pipe or file is buffered; without the flush the code could
            // stay unseen while the program waits for the friend.
            std::fflush(stdout);
            showOnScreen(machine, "ROOM " + code + ": WAITING FOR THE FRIEND");
        } else {
            showOnScreen(machine, "ROOM " + code + ": MEETING THE FRIEND");
        }
    } else if (hosting) {
        std::string error;
        parts->link =
            hosts::websocket::WebSocketLink::listen(commandLine.address, commandLine.port, settings, error);
        if (!parts->link) {
            report(error);
            co_return nullptr;
        }
        const std::string port = std::to_string(parts->link->port());
        // When listening on every interface there is no single address to tell, so the line below
        // prints THIS-MACHINE for the reader to replace.
        const std::string where = parts->link->allInterfaces()
                                      ? "every interface, port " + port
                                      : hostName(commandLine.address) + " port " + port;
        std::printf("shellduel: waiting for one opponent on %s; they play with --join %s:%s\n", where.c_str(),
                    parts->link->allInterfaces() ? "THIS-MACHINE" : hostName(commandLine.address).c_str(),
                    port.c_str());
        std::fflush(stdout);
        showOnScreen(machine, "WAITING FOR AN OPPONENT, PORT " + port);
    } else {
        // A direct game has no room: the path is the root, the connection is not secure and there
        // are no authorities to check.
        parts->link = hosts::websocket::WebSocketLink::join(
            {commandLine.address, commandLine.port, "/", false, {}}, settings);
        showOnScreen(machine,
                     "JOINING " + hostName(commandLine.address) + ":" + std::to_string(commandLine.port));
    }
    network::SessionSettings sessionSettings;
    sessionSettings.host = hosting;
    sessionSettings.relayed = !commandLine.room.empty();
    sessionSettings.returning = kept.has_value();
    sessionSettings.note = [showNote = std::move(showNote)](std::string_view note) {
        // An empty note is the opponent's return, which ends the wait the last note held in view.
        const std::string text = note.empty() ? std::string("the opponent is back") : std::string(note);
        report(text);
        if (showNote) {
            // The second argument is true for a note that stays in view while the opponent is
            // away, and false for the one that ends it.
            showNote(text, !note.empty());
        }
    };
    sessionSettings.localSide = commandLine.hostSide;
    sessionSettings.keyMilliseconds = keyMilliseconds;
    parts->channel = std::make_unique<LinkChannel>(*parts->link);
    parts->session = std::make_unique<network::Session>(machine, *parts->channel, sessionSettings);
    network::Session& session = *parts->session;
    if (hosting) {
        parts->timeOfDay = commandLine.time.value_or(machine.clock.timeOfDay());
        if (kept) {
            // The run goes on from its start: at the time of day it began.
            parts->timeOfDay = kept->timeOfDay;
            // The time of day seeds the random numbers, so the lines typed again give the same run
            // only from the same clock.
            machine.clock = machine::Clock(parts->timeOfDay);
        }
        co_await session.awaitJoiner();
    } else {
        const std::optional<network::HostHello> hello = co_await session.greetHost();
        if (!hello) {
            // No greeting came. The session exists here, so finish can ask it for its failure.
            co_return std::unique_ptr<NetworkGame>(new NetworkGame(std::move(parts)));
        }
        parts->timeOfDay = hello->timeOfDay;
        machine.clock = machine::Clock(hello->timeOfDay);
        // Checked only now, because the host's greeting decides the side. With --computer left (1)
        // and a host on the left gun, this machine gets the right (2) and the game is refused.
        if (parts->computerSide != 0 && parts->computerSide != session.localSide()) {
            report(std::string("the host gives this machine the ") +
                   (session.localSide() == 1 ? "left" : "right") + " gun; --computer names the host's");
            // The session finishes while the link is still open, so that its goodbye can go out.
            session.finish();
            parts->link->close();
            co_return nullptr;
        }
    }
    co_return std::unique_ptr<NetworkGame>(new NetworkGame(std::move(parts)));
}

machine::Inputs NetworkGame::inputs(machine::LineObserver* record) {
    parts_->session->setRecord(record);
    // One session fills both places, key source and line observer. The pointers do not own it and
    // hold only while this NetworkGame lives.
    return {parts_->session.get(), parts_->session.get()};
}

int NetworkGame::localSide() const {
    return parts_->session->localSide();
}

bool NetworkGame::startedUp(const state::GameOptions& options) {
    network::Session& session = *parts_->session;
    if (session.failed() || !parts_->machine.running()) {
        return false;
    }
    if (parts_->hosting) {
        session.sendHostHello(parts_->timeOfDay, options);
        return !session.failed();
    }
    return session.checkStartUp(options);
}

game::CycleWatcher& NetworkGame::watcher() {
    return *parts_->session;
}

bool NetworkGame::ready() const {
    // The order matters: after a failed opening the session is null, and the first test keeps the
    // second from reaching it.
    return parts_->openingFailure.empty() && !parts_->session->failed() && parts_->machine.running();
}

PlayResult NetworkGame::finish() {
    if (!parts_->openingFailure.empty()) {
        parts_->link->close();
        report(parts_->openingFailure);
        showReason(parts_->machine.screen, parts_->openingFailure);
        return PlayResult{Ending::disconnected, kNetworkFault};
    }
    network::Session& session = *parts_->session;
    // First the goodbye, then the close; the session itself stays, and its failure is still read
    // below.
    session.finish();
    parts_->link->close();
    // The seat is kept only for a game whose connection was lost, to return to it.
    if (!parts_->room.empty() && !session.connectionLost()) {
        forgetSeat(parts_->room, parts_->secret);
    }
    if (session.failed()) {
        report(session.failure());
        showReason(parts_->machine.screen, session.failure());
        return PlayResult{Ending::disconnected, kNetworkFault};
    }
    return PlayResult{Ending::played, 0};
}

}  // namespace app
