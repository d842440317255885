// How a kept seat is written down: "SECRET join", or "SECRET host HH:MM:SS" for the room's opener.
#include "app/seat_text.h"

#include "network/room_code.h"

namespace app {

namespace {

bool timeOfDayText(std::string_view text) {
    const auto digits = [text](std::size_t at) {
        return text[at] >= '0' && text[at] <= '9' && text[at + 1] >= '0' && text[at + 1] <= '9';
    };
    return text.size() == 8 && text[2] == ':' && text[5] == ':' && digits(0) && digits(3) && digits(6);
}

}  // namespace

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
    if (role.starts_with("host ") && timeOfDayText(role.substr(5))) {
        seat.hosting = true;
        seat.timeOfDay = std::string(role.substr(5));
        return seat;
    }
    return std::nullopt;
}

}  // namespace app
