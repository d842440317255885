// How a kept seat is written down: "SECRET join", or "SECRET host HH:MM:SS" for the room's opener.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/kept_seats.h"

namespace app {

std::string seatText(const KeptSeat& seat);
// None for any text seatText does not write.
std::optional<KeptSeat> readSeatText(std::string_view text);

}  // namespace app
