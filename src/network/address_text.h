// Where a machine listens or which machine it reaches, as a player writes it: a name or address
// and a port.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace network {

// "PORT" (1..65535; 0 lets the system pick one when `anyAllowed`).
bool parsePort(std::string_view text, bool anyAllowed, std::uint16_t& port);
// "NAME", "NAME:PORT", "[IPV6]" or "[IPV6]:PORT"; a port alone when `portAlone` and no colon. The
// port is left as it was when the text names none.
bool parseAddress(std::string_view text, bool portAlone, std::string& address, std::uint16_t& port);

}  // namespace network
