// The seats this machine holds in rooms of a relay, kept so that a game started again after its
// connection was lost returns to its seat rather than joining anew.
#pragma once

#include <optional>
#include <string>

namespace app {

struct KeptSeat {
    std::string secret;     // the seat's, as the relay gave it
    bool hosting = false;   // the room's opener, which answered the start-up questions
    std::string timeOfDay;  // the run's, "HH:MM:SS", which an opener must start again from
};

// The seat kept for the room of the code, if any, by a game that no longer runs (on the same
// machine a friend may be in the room too, in a game of its own).
std::optional<KeptSeat> keptSeat(const std::string& code);
// Keeps the seat for this game until it is forgotten, in place of the one it returns to with the
// same secret; a seat that cannot be kept is said on standard error.
void keepSeat(const std::string& code, const KeptSeat& seat);
// Forgets the seat of the secret in the room of the code.
void forgetSeat(const std::string& code, const std::string& secret);

}  // namespace app
