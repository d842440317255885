// What the game needs of its connection to the opponent: whole text messages both ways.
#pragma once

#include <chrono>
#include <string>

#include "connection/received.h"

namespace network {

class Channel {
public:
    virtual ~Channel() = default;
    // Queues one message; what cannot be sent any more is dropped.
    virtual void send(const std::string& text) = 0;
    // The next message, waiting at most `wait` for one. Messages that came before the end are
    // all handed out before it is told.
    virtual connection::Received receive(std::chrono::milliseconds wait) = 0;
};

}  // namespace network
