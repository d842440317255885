// The rooms of the relay: each pairs the player who opened it with one friend, by its code.
#include "relay/rooms.h"

#include <random>
#include <utility>

#include "network/room_code.h"

namespace relay {

namespace {

// The relay's own close codes, beside the WebSocket's.
constexpr std::uint16_t kNormal = 1000;
constexpr std::uint16_t kGoingAway = 1001;
constexpr std::uint16_t kNoSuchRoom = 4404;
constexpr std::uint16_t kRoomExpired = 4408;
constexpr std::uint16_t kRoomFull = 4409;
constexpr std::uint16_t kTooManyTries = 4429;
constexpr std::uint16_t kRelayFull = 4503;

std::string seconds(Rooms::Clock::duration span) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(span).count()) + " s";
}

}  // namespace

Rooms::Rooms(const RoomLimits& limits, AddressBook& book, std::string heartbeat,
             std::function<void(const std::string&)> log)
    : limits_(limits), book_(book), heartbeat_(std::move(heartbeat)), log_(std::move(log)) {}

Rooms::~Rooms() = default;

std::string Rooms::freshCode() {
    std::random_device random;
    while (true) {
        const std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32U) | random();
        std::string code = network::roomCode(bits);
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
    room.seats[0] = seat;
    room.opened = now;
    seat->room = code;
    seat->place = 0;
    seat->deliver(network::roomOpening(code), false);
    log_("room " + code + " opened; " + std::to_string(rooms_.size()) + " open");
}

void Rooms::join(std::string_view code, const std::string& address, const std::shared_ptr<Seat>& seat,
                 Clock::time_point now) {
    if (!book_.mayTry(address, now)) {
        seat->dismiss({kTooManyTries, "too many room codes tried from this address; wait a minute"});
        return;
    }
    const std::string wanted = network::capitals(code);
    const auto at = rooms_.find(wanted);
    if (at == rooms_.end() || at->second.expired) {
        book_.missed(address, now);
        seat->dismiss({kNoSuchRoom, "no room " + wanted + " is open"});
        return;
    }
    Room& room = at->second;
    if (room.seats[1]) {
        seat->dismiss({kRoomFull, "room " + wanted + " already has two players"});
        return;
    }
    room.seats[1] = seat;
    seat->room = wanted;
    seat->place = 1;
    seat->deliver(network::roomOpening(wanted), false);
    log_("room " + wanted + " joined after " + seconds(now - room.opened));
}

void Rooms::pass(const Seat& from, std::string message, bool binary) {
    const auto at = rooms_.find(from.room);
    if (at == rooms_.end() || from.place < 0) {
        return;
    }
    Room& room = at->second;
    const std::shared_ptr<Seat>& other = room.seats[1 - from.place];
    if (other) {
        other->deliver(std::move(message), binary);
    } else if (room.seats[from.place].get() == &from) {
        room.seats[from.place]->deliver(heartbeat_, false);
    }
}

void Rooms::left(const Seat& seat, std::string_view why, Clock::time_point now) {
    const auto at = rooms_.find(seat.room);
    if (at == rooms_.end() || seat.place < 0 || at->second.seats[seat.place].get() != &seat) {
        return;
    }
    close(seat.room, why, now);
}

void Rooms::close(const std::string& code, std::string_view why, Clock::time_point now) {
    const auto at = rooms_.find(code);
    if (at == rooms_.end()) {
        return;
    }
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
    std::vector<std::string> stale;
    for (auto& [code, room] : rooms_) {
        if (!room.seats[1] && !room.expired && now - room.opened >= limits_.expiry) {
            room.expired = true;
            stale.push_back(code);
        }
    }
    for (const std::string& code : stale) {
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
