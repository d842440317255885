// The rooms of the relay: each pairs the player who opened it with one friend, by its code, and keeps
// a seat a while for a player whose connection was lost.
#include "relay/rooms.h"

#include <random>
#include <utility>

#include "network/room_code.h"

namespace relay {

namespace {

// The relay's own close codes, beside the WebSocket's.
constexpr std::uint16_t kNormal = 1000;
constexpr std::uint16_t kGoingAway = 1001;
constexpr std::uint16_t kSeatTakenBack = 4001;
constexpr std::uint16_t kWrongSecret = 4403;
constexpr std::uint16_t kNoSuchRoom = 4404;
constexpr std::uint16_t kRoomExpired = 4408;
constexpr std::uint16_t kRoomFull = 4409;
constexpr std::uint16_t kNotBack = 4410;
constexpr std::uint16_t kTooManyTries = 4429;
constexpr std::uint16_t kRelayFull = 4503;

// Whole seconds, cut off and not rounded: 1999 ms gives "1 s", and the default rejoin time of two
// minutes gives "120 s".
std::string seconds(Rooms::Clock::duration span) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(span).count()) + " s";
}

std::string player(int place) {
    return "player " + std::to_string(place + 1);
}

// 128 bits of the system's randomness, for a seat's secret.
std::string freshSecret() {
    std::random_device random;
    network::SecretBits bits{};
    // Each draw fills four bytes, the lowest first: 0x11223344 is stored as 44, 33, 22, 11. The
    // array's size has to be a multiple of four, or the last word would run past its end.
    for (std::size_t at = 0; at < bits.size(); at += 4) {
        const std::uint32_t word = random();
        for (std::size_t byte = 0; byte < 4; ++byte) {
            bits[at + byte] = static_cast<std::uint8_t>(word >> (8U * byte));
        }
    }
    return network::secretText(bits);
}

// Whether a returning player's secret is the seat's, in a time that tells nothing of how much of it
// is right. Every secret has the same length, so the length tells nothing either.
bool sameSecret(std::string_view given, std::string_view kept) {
    if (given.size() != kept.size()) {
        return false;
    }
    // Differences gather by OR and the loop has no early exit, so a mismatch in the first
    // character costs as many steps as one in the last. '7' against '5' is 0x37 ^ 0x35 = 2, and no
    // later match clears that bit.
    unsigned differ = 0;
    for (std::size_t at = 0; at < given.size(); ++at) {
        differ |= static_cast<unsigned char>(given[at]) ^ static_cast<unsigned char>(kept[at]);
    }
    return differ == 0;
}

}  // namespace

// The address book is kept by reference and has to outlive the rooms. The log is called without a
// check, so it must hold a function.
Rooms::Rooms(const RoomLimits& limits, AddressBook& book, std::string heartbeat,
             std::function<void(const std::string&)> log)
    : limits_(limits), book_(book), heartbeat_(std::move(heartbeat)), log_(std::move(log)) {}

Rooms::~Rooms() = default;

// Draws again while the code is taken. The loop needs a free code to end, so mostRooms has to stay
// below the number of codes the first signs allow.
std::string Rooms::freshCode() {
    std::random_device random;
    while (true) {
        const std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32U) | random();
        std::string code = network::roomCode(bits);
        // The high word picks the sign: with firstSigns "ABC" and a high word of 7, 7 % 3 = 1
        // gives 'B'. An empty firstSigns would divide by zero. The search for a duplicate comes
        // after this, because the code changes here.
        code[0] = limits_.firstSigns[(bits >> 32U) % limits_.firstSigns.size()];
        if (rooms_.find(code) == rooms_.end()) {
            return code;
        }
    }
}

void Rooms::open(const std::shared_ptr<Seat>& seat, Clock::time_point now) {
    if (rooms_.size() >= limits_.mostRooms) {
        seat->dismiss({kRelayFull, "the relay has as many rooms open as it can; try again later"});
        return;
    }
    const std::string code = freshCode();
    Room& room = rooms_[code];
    room.opened = now;
    giveSeat(room, code, 0, seat);
    log_("room " + code + " opened; " + std::to_string(rooms_.size()) + " open");
}

// The address is asked about first, so one over its limit is not told whether the code exists. The
// pointer stays good while other rooms come and go, since an unordered_map does not move its
// elements, but not once close() erases this room.
Rooms::Room* Rooms::find(std::string_view code, const std::string& address, const std::shared_ptr<Seat>& seat,
                         Clock::time_point now) {
    if (!book_.mayTry(address, now)) {
        seat->dismiss({kTooManyTries, "too many room codes tried from this address; wait a minute"});
        return nullptr;
    }
    const std::string wanted = network::capitals(code);
    const auto at = rooms_.find(wanted);
    if (at == rooms_.end() || at->second.expired) {
        book_.missed(address, now);
        seat->dismiss({kNoSuchRoom, "no room " + wanted + " is open"});
        return nullptr;
    }
    return &at->second;
}

void Rooms::join(std::string_view code, const std::string& address, const std::shared_ptr<Seat>& seat,
                 Clock::time_point now) {
    Room* const found = find(code, address, seat, now);
    if (found == nullptr) {
        return;
    }
    Room& room = *found;
    const std::string wanted = network::capitals(code);
    // A seat kept for its player's return is no friend's to take.
    if (room.seats[1] || room.hadBoth) {
        seat->dismiss({kRoomFull, "room " + wanted + " already has two players"});
        return;
    }
    // Stays set for the room's whole life: from now on left() keeps a lost seat, expire() no
    // longer counts the room as unjoined, and join() refuses a third player even while a seat is
    // empty.
    room.hadBoth = true;
    giveSeat(room, wanted, 1, seat);
    log_("room " + wanted + " joined after " + seconds(now - room.opened));
}

// Room and place are set before the message goes out, because pass() and left() find the seat by
// them. back() does not come through here, so a seat's secret stays the same over its player's
// returns.
void Rooms::giveSeat(Room& room, const std::string& code, int place, const std::shared_ptr<Seat>& seat) {
    const auto index = static_cast<std::size_t>(place);
    room.seats[index] = seat;
    room.secrets[index] = freshSecret();
    seat->room = code;
    seat->place = place;
    seat->deliver(network::roomOpening({code, room.secrets[index]}), false);
}

void Rooms::back(std::string_view code, std::string_view secret, const std::string& address,
                 const std::shared_ptr<Seat>& seat, Clock::time_point now) {
    Room* const found = find(code, address, seat, now);
    if (found == nullptr) {
        return;
    }
    Room& room = *found;
    const std::string wanted = network::capitals(code);
    // Both seats' secrets are compared, whichever is right, so that the time taken tells nothing.
    const bool first = sameSecret(secret, room.secrets[0]);
    const bool second = sameSecret(secret, room.secrets[1]);
    if (!first && !second) {
        book_.missed(address, now);
        seat->dismiss({kWrongSecret, "wrong secret for room " + wanted});
        return;
    }
    const int place = first ? 0 : 1;
    const auto index = static_cast<std::size_t>(place);
    // The old seat's place goes to -1 before its dismissal, so that a later report of its end to
    // left() does not empty the seat just taken back.
    if (const std::shared_ptr<Seat> old = room.seats[index]) {
        // Its old connection has not died yet (a phone that changed networks): the return wins.
        old->place = -1;
        old->dismiss({kSeatTakenBack, "your seat was taken by your return"});
    }
    // Worked out before waitingSeat is cleared. A return that overtakes the end of its old
    // connection counts as 0 s away.
    const Clock::duration away = room.waitingSeat == place ? now - room.lost : Clock::duration::zero();
    if (room.waitingSeat == place) {
        room.waitingSeat = -1;
    }
    room.seats[index] = seat;
    seat->room = wanted;
    seat->place = place;
    seat->deliver(std::string(network::kOpponentBack), false);
    // The returning player's own wait is cleared by now, so a waitingSeat still set is the
    // other's: seat 0 waits, player 2 replaces its own old connection, and is told at once that
    // player 1 is gone.
    const std::shared_ptr<Seat>& other = room.seats[1 - index];
    if (other) {
        other->deliver(std::string(network::kOpponentBack), false);
    } else if (room.waitingSeat >= 0) {
        // The other player's connection was lost meanwhile, and its seat waits too.
        seat->deliver(std::string(network::kOpponentGone), false);
    }
    log_("room " + wanted + ": " + player(place) + " back after " + seconds(away));
}

// With the other seat empty, an opener still alone gets the heartbeat back for whatever it sends,
// while a player whose opponent's seat waits gets it only for a text equal to the heartbeat. A
// place of -1 is turned away before it can serve as an index.
void Rooms::pass(const Seat& from, std::string message, bool binary) {
    const auto at = rooms_.find(from.room);
    if (at == rooms_.end() || from.place < 0) {
        return;
    }
    Room& room = at->second;
    const std::shared_ptr<Seat>& other = room.seats[1 - from.place];
    if (other) {
        other->deliver(std::move(message), binary);
    } else if (room.seats[from.place].get() == &from &&
               (room.waitingSeat < 0 || (!binary && message == heartbeat_))) {
        room.seats[from.place]->deliver(heartbeat_, false);
    }
}

// A seat already replaced or dismissed is no longer the one in the room, so a late report of its
// end changes nothing. If the second player is lost while the first one's seat waits, `other` is
// empty and the room closes, as nobody is left to wait.
void Rooms::left(const Seat& seat, Ending ending, std::string_view why, Clock::time_point now) {
    const auto at = rooms_.find(seat.room);
    if (at == rooms_.end() || seat.place < 0 || at->second.seats[seat.place].get() != &seat) {
        return;
    }
    Room& room = at->second;
    const int place = seat.place;
    const std::shared_ptr<Seat>& other = room.seats[1 - place];
    if (ending == Ending::lost && room.hadBoth && other) {
        room.seats[place].reset();
        room.waitingSeat = place;
        room.lost = now;
        log_("room " + seat.room + ": " + player(place) + " gone, kept " + seconds(limits_.rejoinTime));
        other->deliver(std::string(network::kOpponentGone), false);
        return;
    }
    close(seat.room, why, now);
}

void Rooms::close(const std::string& code, std::string_view why, Clock::time_point now) {
    const auto at = rooms_.find(code);
    if (at == rooms_.end()) {
        return;
    }
    // The room is moved out and erased before anyone is dismissed: the local copy keeps its seats
    // alive, and a call to left() for them finds no room to close again.
    Room room = std::move(at->second);
    rooms_.erase(at);
    log_("room " + code + " closed after " + seconds(now - room.opened) + ": " + std::string(why) + "; " +
         std::to_string(rooms_.size()) + " open");
    for (const std::shared_ptr<Seat>& seat : room.seats) {
        if (seat) {
            seat->place = -1;
            seat->dismiss({kNormal, "the opponent's connection has ended"});
        }
    }
}

void Rooms::expire(Clock::time_point now) {
    // The codes are gathered first and closed afterwards, because close() erases from the map and
    // would upset the loop over it.
    std::vector<std::string> stale;
    std::vector<std::string> abandoned;
    for (auto& [code, room] : rooms_) {
        if (room.expired) {
            continue;
        }
        if (!room.hadBoth && now - room.opened >= limits_.expiry) {
            room.expired = true;
            stale.push_back(code);
        } else if (room.waitingSeat >= 0 && now - room.lost >= limits_.rejoinTime) {
            room.expired = true;
            abandoned.push_back(code);
        }
    }
    for (const std::string& code : abandoned) {
        Room& room = rooms_[code];
        // The stayer is taken out of the room before close(), which would otherwise dismiss it
        // with the general reason, and then hears that its opponent did not return. With
        // waitingSeat 0 the stayer is in seat 1.
        const std::shared_ptr<Seat> stayer = room.seats[1 - room.waitingSeat];
        room.seats[1 - room.waitingSeat].reset();
        close(code, "the opponent did not come back", now);
        if (stayer) {
            stayer->place = -1;
            stayer->dismiss(
                {kNotBack, "the opponent did not come back within " + seconds(limits_.rejoinTime)});
        }
    }
    for (const std::string& code : stale) {
        // The same order as for the stayer above: the copy outlives the room, so the opener hears
        // of the expiry and not of an opponent's end.
        const std::shared_ptr<Seat> creator = rooms_[code].seats[0];
        rooms_[code].seats[0].reset();
        close(code, "nobody joined", now);
        if (creator) {
            creator->place = -1;
            creator->dismiss(
                {kRoomExpired, "room " + code + " expired: nobody joined it in " + seconds(limits_.expiry)});
        }
    }
}

void Rooms::closeAll() {
    // A moved-from map may hold anything, hence the clear(). With the map empty and the places at
    // -1, pass() and left() do nothing more for these seats.
    std::unordered_map<std::string, Room> all = std::move(rooms_);
    rooms_.clear();
    for (auto& [code, room] : all) {
        for (const std::shared_ptr<Seat>& seat : room.seats) {
            if (seat) {
                seat->place = -1;
                seat->dismiss({kGoingAway, "the relay is stopping"});
            }
        }
    }
}

}  // namespace relay
