// What the relay keeps of each address it is reached from: its open connections, and how many
// room codes it may still try.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace relay {

struct AddressLimits {
    std::size_t connections = 16;  // open at once from one address
    // Codes of no open room one address may try in a row, and how soon it may try one more.
    int missedCodes = 10;
    std::chrono::milliseconds missRefill{6000};
};

class AddressBook {
public:
    using Clock = std::chrono::steady_clock;

    explicit AddressBook(const AddressLimits& limits) : limits_(limits) {}

    // A new connection from the address; false, and nothing counted, when it has as many open as
    // it may.
    bool admit(const std::string& address);
    // One of its connections has ended.
    void release(const std::string& address);
    // Whether the address may try a room code now.
    bool mayTry(const std::string& address, Clock::time_point now);
    // The address tried a code of no open room.
    void missed(const std::string& address, Clock::time_point now);
    // Forgets the addresses that hold no connection and may try as many codes as a newcomer.
    void sweep(Clock::time_point now);
    // Addresses known just now: each holds a connection or missed a code lately.
    std::size_t known() const { return entries_.size(); }

private:
    struct Entry {
        std::size_t connections = 0;
        double tries = 0;  // codes it may still miss; refilled over time
        Clock::time_point refilled{};
    };
    void refill(Entry& entry, Clock::time_point now) const;
    bool idle(Entry& entry, Clock::time_point now) const;

    AddressLimits limits_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace relay
