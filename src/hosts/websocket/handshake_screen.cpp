// The screen of a connection's opening request and of the close codes a peer sends.
#include "hosts/websocket/handshake_screen.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace hosts::websocket {

namespace {

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool nameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

bool addressCharacter(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
}

// The name part of "name[:port]" or "[address][:port]"; none when it is not one.
std::optional<std::string_view> nameOf(std::string_view where) {
    std::string_view name;
    std::string_view rest;
    if (!where.empty() && where.front() == '[') {
        const std::size_t close = where.find(']');
        if (close == std::string_view::npos || close == 1 ||
            !std::all_of(where.begin() + 1, where.begin() + static_cast<std::ptrdiff_t>(close),
                         addressCharacter)) {
            return std::nullopt;
        }
        name = where.substr(0, close + 1);
        rest = where.substr(close + 1);
    } else {
        const std::size_t colon = where.find(':');
        name = where.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : where.substr(colon);
        if (name.empty() || !std::all_of(name.begin(), name.end(), nameCharacter)) {
            return std::nullopt;
        }
    }
    if (!rest.empty()) {
        const std::string_view port = rest.substr(1);
        if (rest.front() != ':' || port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(std::string(port)) > 65535) {
            return std::nullopt;
        }
    }
    return name;
}

// The name part of a site "scheme://name[:port]", of the web's schemes only.
std::optional<std::string_view> siteName(std::string_view origin) {
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (origin.size() > scheme.size() && sameText(origin.substr(0, scheme.size()), scheme)) {
            return nameOf(origin.substr(scheme.size()));
        }
    }
    return std::nullopt;
}

// A name of the loopback interface: a page of such a site was served by a program on the
// browser's own machine, which its player runs (the game's own page server does so), never by a
// site elsewhere.
bool loopbackName(std::string_view name) {
    if (sameText(name, "localhost") || name == "[::1]") {
        return true;
    }
    return name.substr(0, 4) == "127." &&
           std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::string_view pathOf(std::string_view target) {
    return target.substr(0, target.find('?'));
}

}  // namespace

bool wellFormedOrigin(std::string_view text) {
    return siteName(text).has_value();
}

bool originAllowed(std::string_view origin, std::string_view host, const std::vector<std::string>& allowed) {
    if (std::any_of(allowed.begin(), allowed.end(),
                    [origin](const std::string& site) { return sameText(site, origin); })) {
        return true;
    }
    const std::optional<std::string_view> site = siteName(origin);
    if (site && loopbackName(*site)) {
        return true;
    }
    const std::optional<std::string_view> own = nameOf(host);
    return site && own && sameText(*site, *own);
}

Screening screenOpening(const OpeningRequest& request, const ScreenRules& rules) {
    if (request.method != "GET" || !request.upgrade) {
        return {false, 426, "This is a shellduel game waiting for its opponent, who joins with --join."};
    }
    if (pathOf(request.target) != rules.path) {
        return {false, 404, "A shellduel game answers at " + rules.path + " only."};
    }
    if (request.origin && !originAllowed(*request.origin, request.host, rules.allowedOrigins)) {
        return {false, 403, "Pages of this site may not join this game."};
    }
    return {true, 101, {}};
}

bool closeCodeAllowed(std::uint16_t code) {
    return code == 0 || (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1013) ||
           (code >= 3000 && code <= 4999);
}

}  // namespace hosts::websocket
