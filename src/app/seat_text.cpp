// How a kept seat is written down: "SECRET join", or "SECRET host HH:MM:SS" for the room's opener.
#include "app/seat_text.h"

#include "machine/clock.h"
#include "network/room_code.h"

namespace app {

std::string seatText(const KeptSeat& seat) {
    return seat.secret + (seat.hosting ? " host " + seat.timeOfDay : std::string(" join"));
}

std::optional<KeptSeat> readSeatText(std::string_view text) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos || !network::isSecret(text.substr(0, space))) {
        return std::nullopt;
    }
    KeptSeat seat;
    seat.secret = std::string(text.substr(0, space));
    const std::string_view role = text.substr(space + 1);
    if (role == "join") {
        return seat;
    }
    if (role.starts_with("host ") && machine::isTimeOfDay(role.substr(5))) {
        seat.hosting = true;
        seat.timeOfDay = std::string(role.substr(5));
        return seat;
    }
    return std::nullopt;
}

}  // namespace app
