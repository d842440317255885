// What comes over a connection to the other machine: a whole message, its end, or nothing yet.
#pragma once

#include <string>

namespace connection {

struct Received {
    enum class Kind {
        nothing,  // no message came within the wait
        message,
        closed,  // the connection has ended; `text` says why, in words for the player
    };
    Kind kind = Kind::nothing;
    std::string text;
};

}  // namespace connection
