// What the relay keeps of each address it is reached from: its open connections, and how many
// room codes it may still try.
#include "relay/address_book.h"

#include <algorithm>
#include <iterator>

namespace relay {

bool AddressBook::admit(const std::string& address) {
    const auto [at, added] = entries_.try_emplace(address);
    Entry& entry = at->second;
    if (added) {
        entry.tries = limits_.missedCodes;
        entry.refilled = Clock::now();
    }
    if (entry.connections >= limits_.connections) {
        return false;
    }
    ++entry.connections;
    return true;
}

void AddressBook::release(const std::string& address) {
    const auto at = entries_.find(address);
    if (at == entries_.end()) {
        return;
    }
    if (at->second.connections > 0) {
        --at->second.connections;
    }
    if (idle(at->second, Clock::now())) {
        entries_.erase(at);
    }
}

void AddressBook::refill(Entry& entry, Clock::time_point now) const {
    if (now <= entry.refilled) {
        return;
    }
    const double gained = std::chrono::duration<double>(now - entry.refilled) /
                          std::chrono::duration<double>(limits_.missRefill);
    entry.tries = std::min<double>(limits_.missedCodes, entry.tries + gained);
    entry.refilled = now;
}

bool AddressBook::mayTry(const std::string& address, Clock::time_point now) {
    const auto at = entries_.find(address);
    if (at == entries_.end()) {
        return limits_.missedCodes > 0;
    }
    refill(at->second, now);
    return at->second.tries >= 1.0;
}

void AddressBook::missed(const std::string& address, Clock::time_point now) {
    const auto [at, added] = entries_.try_emplace(address);
    Entry& entry = at->second;
    if (added) {
        entry.tries = limits_.missedCodes;
        entry.refilled = now;
    }
    refill(entry, now);
    entry.tries = std::max(0.0, entry.tries - 1.0);
}

// An address with no connection whose tries have all come back is forgotten: the book holds only
// addresses that are there or were lately turned away.
bool AddressBook::idle(Entry& entry, Clock::time_point now) const {
    if (entry.connections > 0) {
        return false;
    }
    refill(entry, now);
    return entry.tries >= limits_.missedCodes;
}

void AddressBook::sweep(Clock::time_point now) {
    for (auto at = entries_.begin(); at != entries_.end();) {
        at = idle(at->second, now) ? entries_.erase(at) : std::next(at);
    }
}

}  // namespace relay
