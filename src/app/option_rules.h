// Which options go together: the rules a command line keeps, checked in one table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/command_line.h"

namespace app {

// What the command line gave before any rule is applied or any file read: the options that go
// straight to their fields, and the rest as typed.
struct GivenOptions {
    CommandLine direct;
    std::string renderer;
    std::string computer;
    std::string skills;
    std::string hostAt;
    std::string joinAt;
    std::string relayAt;
    std::string side;
    std::string peerTimeout;
    bool host = false;  // --host, with or without an address
    bool skill = false;
    bool peerTimeoutGiven = false;
    bool windowOption = false;  // --scale, --fullscreen, --no-aspect, --mute or --renderer
};

// The part the options ask this machine to play over the network: a room's opener hosts, its
// friend joins.
NetworkRole roleOf(const GivenOptions& given);

// The refusal of the first rule the options break; none when they go together.
std::optional<std::string_view> brokenRule(const GivenOptions& given);

}  // namespace app
