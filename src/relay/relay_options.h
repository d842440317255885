// The relay's command line.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "relay/address_book.h"

namespace relay {

inline constexpr std::uint16_t kDefaultRelayPort = 7651;

struct RelayOptions {
    std::string address;  // empty: every interface
    std::uint16_t port = kDefaultRelayPort;
    std::string tlsCertificate;  // PEM; with the key, the relay speaks https and wss
    std::string tlsKey;
    std::string pageFolder;                   // the web page's files; empty: no page is served
    std::vector<std::string> allowedOrigins;  // pages elsewhere that may open rooms, as "https://NAME"
    std::chrono::milliseconds roomExpiry{std::chrono::minutes(10)};  // a room nobody joins closes
    std::chrono::milliseconds rejoinTime{std::chrono::minutes(2)};   // a lost player's seat waits
    std::size_t mostRooms = 10000;
    std::string codeSigns;  // the signs this relay's codes begin with; empty: any
    AddressLimits addresses;
};

// Parses argv into `out`. Returns the status to exit with at once (0 after --help or --version, 2
// after a bad option with a one-line message), or none to go on and serve.
std::optional<int> parseRelayOptions(int argc, const char* const* argv, RelayOptions& out);

}  // namespace relay
