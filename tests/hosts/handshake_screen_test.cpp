// The screen of an opening request: which pages may join, which paths open a WebSocket, which
// close codes are answered.
#include "hosts/websocket/handshake_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hosts::websocket {
namespace {

// Checks the rules that decide whether a browser page or other client may open the game's
// WebSocket. The page's origin is weighed against the machine's own names, the Host header and a
// list of allowed sites, and the form of such a site is checked separately. The screening of a
// whole request covers method, path, upgrade and origin, and ends in acceptance or in an HTTP
// status with a reason. The last test covers the close codes that may be answered.
TEST(HandshakeScreen, APageMayJoinFromThisMachinesOwnNameOrAnAllowedSite) {
    const std::vector<std::string> allowed{"https://friend.example:8443"};
    struct Case {
        const char* origin;
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8320", "127.0.0.1:7650", true},  // the page served beside the host
        // A page served on the browser's own machine, joining a host elsewhere.
        {"http://127.0.0.1:8320", "game.example:7650", true},
        {"http://127.0.0.2", "game.example:7650", true},
        {"http://LOCALHOST:8320", "192.0.2.7:7650", true},
        {"http://[::1]:8320", "game.example:7650", true},
        {"http://127.0.0.1.elsewhere.example", "game.example:7650", false},
        {"http://localhost.elsewhere.example", "game.example:7650", false},
        {"http://[::2]", "game.example:7650", false},
        {"https://Game.Example", "game.example:7650", true},
        {"http://[::1]:8320", "[::1]:7650", true},
        {"http://game.example", "game.example", true},
        {"https://friend.example:8443", "127.0.0.1:7650", true},
        {"HTTPS://FRIEND.EXAMPLE:8443", "127.0.0.1:7650", true},
        {"https://friend.example:8444", "127.0.0.1:7650", false},  // an allowed site is one port
        {"http://friend.example:8443", "127.0.0.1:7650", false},   // and one scheme
        {"http://elsewhere.example", "game.example:7650", false},
        {"http://game.example.elsewhere.example", "game.example:7650", false},
        {"http://elsewhere.example/game.example", "game.example:7650", false},
        {"http://game.example@elsewhere.example", "game.example:7650", false},
        {"null", "127.0.0.1:7650", false},  // a page opened from a file
        {"file://", "127.0.0.1:7650", false},
        {"ftp://127.0.0.1", "127.0.0.1:7650", false},
        {"http://[::3]", "[::2]:7650", false},
        {"http://game.example", "", false},  // no Host header: nothing to compare with
        {"http://game.example:99999", "game.example:7650", false},
        {"http://game.example:8320", "game.example:x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(originAllowed(c.origin, c.host, allowed), c.allowed) << c.origin << " at " << c.host;
    }
}

TEST(HandshakeScreen, TheAllowOriginOptionTakesASiteAndNothingElse) {
    // A site is a scheme, a host and an optional port; an IPv6 address needs its brackets.
    for (const char* good :
         {"http://example.org", "https://example.org:8443", "http://[2001:db8::1]:80", "http://localhost"}) {
        EXPECT_TRUE(wellFormedOrigin(good)) << good;
    }
    // One extra or missing character is enough to fail: a closing slash counts as a path, a colon
    // needs a port after it, and there is no wildcard.
    for (const char* bad : {"", "example.org", "http://", "http://example.org/", "http://example.org:",
                            "http://exa mple.org", "ws://example.org", "http://[::1", "null", "*"}) {
        EXPECT_FALSE(wellFormedOrigin(bad)) << bad;
    }
}

TEST(HandshakeScreen, OnlyAWebSocketAtTheGamesPathFromAnAllowedPageGoesOn) {
    const ScreenRules rules;
    struct Case {
        OpeningRequest request;
        // 101 marks a request that should be accepted; any other value is the status expected with
        // the refusal.
        unsigned status;
    };
    const std::string_view host = "127.0.0.1:7650";
    // A missing origin passes, since clients other than browsers need not send one. The query is
    // left out when the path is compared, so /?from=menu counts as /, but an empty target does
    // not. A POST is answered like a GET without an upgrade, with 426.
    const Case cases[] = {
        {{"GET", "/", true, std::nullopt, host}, 101},
        {{"GET", "/?from=menu", true, std::nullopt, host}, 101},
        {{"GET", "/", true, "http://127.0.0.1:8320", host}, 101},
        {{"GET", "/", true, "http://127.0.0.1:8320", "game.example:7650"}, 101},
        {{"GET", "/", false, std::nullopt, host}, 426},
        {{"POST", "/", true, std::nullopt, host}, 426},
        {{"GET", "/admin", true, std::nullopt, host}, 404},
        {{"GET", "", true, std::nullopt, host}, 404},
        {{"GET", "/", true, "http://elsewhere.example", host}, 403},
    };
    for (const Case& c : cases) {
        const Screening screening = screenOpening(c.request, rules);
        EXPECT_EQ(screening.accepted, c.status == 101) << c.request.method << " " << c.request.target;
        // Status and reason are checked for refusals only.
        if (!screening.accepted) {
            EXPECT_EQ(screening.status, c.status) << c.request.method << " " << c.request.target;
            EXPECT_FALSE(screening.reason.empty());
        }
    }
}

TEST(HandshakeScreen, OnlyTheCloseCodesAWebSocketSendsAreAnswered) {
    // The lists meet at the edges of the accepted ranges: 2999 fails and 3000 passes, 4999 passes
    // and 5000 fails.
    for (const int code : {0, 1000, 1001, 1002, 1003, 1007, 1011, 1013, 3000, 4000, 4999}) {
        EXPECT_TRUE(closeCodeAllowed(static_cast<std::uint16_t>(code))) << code;
    }
    // 1005, 1006 and 1015 are reserved for reporting a close locally and must not travel in a
    // close frame.
    for (const int code : {1, 999, 1004, 1005, 1006, 1014, 1015, 1016, 2999, 5000, 65535}) {
        EXPECT_FALSE(closeCodeAllowed(static_cast<std::uint16_t>(code))) << code;
    }
}

}  // namespace
}  // namespace hosts::websocket
