// What a connection asks for before it becomes a WebSocket, and whether it gets it: only an upgrade
// at the game's path, from a desktop game or from a page of this machine's own name, of the
// browser's own machine or of a site the player allows; and only close codes a WebSocket sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hosts::websocket {

// The opening request, as read from the connection.
struct OpeningRequest {
    std::string_view method;
    std::string_view target;  // the path, and the query after it if any
    bool upgrade = false;     // asks for a WebSocket
    // The site of the page that opens the connection; none from a desktop game.
    std::optional<std::string_view> origin;
    std::string_view host;  // the name and port the peer reached this machine by
};

struct ScreenRules {
    std::string path = "/";
    // Sites, each as scheme://name[:port], whose pages may connect besides this machine's own.
    std::vector<std::string> allowedOrigins;
};

struct Screening {
    bool accepted = false;
    unsigned status = 0;  // the HTTP status a refused request is answered with
    std::string reason;   // the answer's text
};

Screening screenOpening(const OpeningRequest& request, const ScreenRules& rules);

// True when a page of `origin` may connect to this machine, reached under `host`: a page of this
// machine's own name (any port, http or https), one served on the browser's own machine (a
// loopback name), or one of the allowed sites.
bool originAllowed(std::string_view origin, std::string_view host, const std::vector<std::string>& allowed);

// True when `text` is a site as the --allow-origin option takes it: http:// or https://, a name
// or an address, an optional port, nothing after.
bool wellFormedOrigin(std::string_view text);

// True for a close code that a WebSocket may send (none at all included); any other is refused.
bool closeCodeAllowed(std::uint16_t code);

}  // namespace hosts::websocket
