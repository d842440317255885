// The rooms of the relay: each pairs the player who opened it with one friend, by its code, and keeps
// a seat a while for a player whose connection was lost.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "network/room_code.h"
#include "relay/address_book.h"

namespace relay {

// Why a connection is let go, as the WebSocket's close code and reason a page and the desktop game
// show. Codes 4000 and up are the relay's own.
struct Dismissal {
    std::uint16_t code = 1000;
    std::string reason;
};

// One player's connection, as the rooms see it.
class Seat {
public:
    virtual ~Seat() = default;
    // Passes a message on, as it came: text or binary.
    virtual void deliver(std::string message, bool binary) = 0;
    // Sends what is queued, then closes with the reason; nothing is delivered after.
    virtual void dismiss(const Dismissal& why) = 0;

    // The room it sits in, once seated, and its place there: 0 opened the room, 1 joined it.
    std::string room;
    int place = -1;
};

struct RoomLimits {
    std::size_t mostRooms = 10000;
    std::chrono::milliseconds expiry{std::chrono::minutes(10)};  // a room nobody joins closes
    // How long a seat whose player's connection was lost waits for that player's return.
    std::chrono::milliseconds rejoinTime{std::chrono::minutes(2)};
    // The signs the codes of this relay's rooms begin with: relays behind one load balancer take
    // a share each, so that the balancer finds a room's relay by its code.
    std::string firstSigns{network::kCodeSigns};
};

class Rooms {
public:
    using Clock = std::chrono::steady_clock;
    // The relay's own answer to a waiting creator's heartbeat.
    Rooms(const RoomLimits& limits, AddressBook& book, std::string heartbeat,
          std::function<void(const std::string&)> log);
    ~Rooms();
    Rooms(const Rooms&) = delete;
    Rooms& operator=(const Rooms&) = delete;

    // Opens a room for the seat, which is told its code; or dismisses it when the relay is full.
    void open(const std::shared_ptr<Seat>& seat, Clock::time_point now);
    // Seats a friend in the room of the code (in either case), or dismisses it: no such room,
    // a full one, or an address that has tried too many codes.
    void join(std::string_view code, const std::string& address, const std::shared_ptr<Seat>& seat,
              Clock::time_point now);
    // A player returning to the room of the code with the secret of its seat, which it takes back
    // (from its old connection, if that is still there); or dismisses it: no such room, a wrong
    // or no secret (counted as a missed code), or an address that has tried too many codes.
    void back(std::string_view code, std::string_view secret, const std::string& address,
              const std::shared_ptr<Seat>& seat, Clock::time_point now);
    // A message from a seated player: for the other player once there is one. Before that only
    // the opener's heartbeats come, and the relay answers them itself; while a lost player's seat
    // waits for its return, the relay answers the heartbeats of the one who stays and drops the rest.
    void pass(const Seat& from, std::string message, bool binary);
    // How a seated player's connection ended: closed on purpose, or lost (no close, a reset, its
    // silence, or a page going away).
    enum class Ending { closed, lost };
    // A seated player's connection ended, for the reason in words. Lost while the other player
    // is there in a room that had both, its seat is kept for its return and the other is told;
    // otherwise the room closes, and the other player is let go once told what is on its way.
    void left(const Seat& seat, Ending ending, std::string_view why, Clock::time_point now);
    // Closes the rooms that waited too long for the friend, or for a lost player's return.
    void expire(Clock::time_point now);
    // Lets every player go: the relay is stopping.
    void closeAll();

    std::size_t count() const { return rooms_.size(); }

private:
    struct Room {
        std::shared_ptr<Seat> seats[2];
        std::string secrets[2];
        Clock::time_point opened;
        bool expired = false;
        bool hadBoth = false;    // a friend has joined: from then on a lost seat is kept
        int waitingSeat = -1;    // the seat kept for a lost player's return, if any
        Clock::time_point lost;  // when it was lost
    };
    std::string freshCode();
    // The open room of the code, in either case; none, the seat dismissed, when there is no such
    // room (a missed code) or the address has tried too many.
    Room* find(std::string_view code, const std::string& address, const std::shared_ptr<Seat>& seat,
               Clock::time_point now);
    static void giveSeat(Room& room, const std::string& code, int place, const std::shared_ptr<Seat>& seat);
    void close(const std::string& code, std::string_view why, Clock::time_point now);

    RoomLimits limits_;
    AddressBook& book_;
    std::string heartbeat_;
    std::function<void(const std::string&)> log_;
    std::unordered_map<std::string, Room> rooms_;
};

}  // namespace relay
