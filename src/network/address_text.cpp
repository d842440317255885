// Where a machine listens or which machine it reaches, as a player writes it: a name or address
// and a port.
#include "network/address_text.h"

#include <string>

namespace network {

// "PORT" (1..65535; 0 lets the system pick one, for the host only).
bool parsePort(std::string_view text, bool anyAllowed, std::uint16_t& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    const int value = std::stoi(std::string(text));
    if (value > 65535 || (value == 0 && !anyAllowed)) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

// "NAME", "NAME:PORT", "[IPV6]" or "[IPV6]:PORT"; a port alone when `portAlone` and no colon.
bool parseAddress(std::string_view text, bool portAlone, std::string& address, std::uint16_t& port) {
    if (portAlone && text.find(':') == std::string_view::npos && text.find('.') == std::string_view::npos &&
        !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
        return parsePort(text, true, port);
    }
    std::string_view name = text;
    std::string_view portText;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        name = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(':')) {
                return false;
            }
            portText = rest.substr(1);
        }
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        if (text.find(':') != colon) {
            return false;  // an IPv6 address goes in brackets
        }
        name = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    if (name.empty() || name.find_first_of(" /\\@?#") != std::string_view::npos) {
        return false;
    }
    address = std::string(name);
    return portText.empty() ? true : parsePort(portText, portAlone, port);
}

}  // namespace network
