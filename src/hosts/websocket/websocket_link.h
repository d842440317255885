// The connection between two machines playing one battle: one WebSocket with heartbeats both
// ways. The desktop's is Boost.Beast on a thread of its own (websocket_link.cpp here); the web
// page's is the browser's WebSocket on the page's only thread (hosts/web/websocket_link.cpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "connection/received.h"

namespace hosts::websocket {

struct LinkSettings {
    // The game's own texts the connection sends by itself: the heartbeat, which it also drops
    // from what it receives, and what it tells a later opponent before letting it go.
    std::string heartbeat;
    std::string taken;
    // A peer that sends nothing, not even a heartbeat, for this long is taken for gone; a
    // heartbeat goes out every third of it.
    std::chrono::milliseconds silence{15000};
    std::size_t longestMessage = 2048;  // bytes; a longer one ends the connection unread
    std::size_t queuedMessages = 64;    // received and not yet taken; more ends the connection
    // The host's: sites, as scheme://name[:port], whose pages may join besides those of the name
    // the page reaches this machine by.
    std::vector<std::string> allowedOrigins;
};

// Where a joining machine connects: a host, or a relay's room.
struct Destination {
    std::string host;
    std::uint16_t port = 0;
    std::string path = "/";
    // wss://, the certificate checked against the system's authorities, or only against those of
    // `authorities` (a PEM file) when one is named (not in a web page: the browser checks).
    bool secure = false;
    std::string authorities;
};

class WebSocketLink final {
public:
    // Listens on the address (empty: every interface) and port (0: one the system picks) for one
    // opponent: the first connection to open a WebSocket at the game's path, from a desktop game
    // or an allowed page. Connections that open none hold no place; later opponents are told the
    // game is taken.
    // None, with the reason in `error`, when the address cannot be listened on (always in a web
    // page, which cannot listen for connections).
    static std::unique_ptr<WebSocketLink> listen(const std::string& address, std::uint16_t port,
                                                 const LinkSettings& settings, std::string& error);
    // Connects in the background; a failure is told by receive as the end, and so is the reason
    // a relay gives when it closes the connection.
    static std::unique_ptr<WebSocketLink> join(const Destination& destination, const LinkSettings& settings);

    ~WebSocketLink();
    WebSocketLink(const WebSocketLink&) = delete;
    WebSocketLink& operator=(const WebSocketLink&) = delete;

    // The port listened on.
    std::uint16_t port() const;
    // True when listening on every interface.
    bool allInterfaces() const;

    // Queues one message; what cannot be sent any more is dropped.
    void send(const std::string& text);
    // The next message, waiting at most `wait` for one; every message that came before the end
    // is handed out before it is told.
    connection::Received receive(std::chrono::milliseconds wait);

    // Sends what is queued, closes the WebSocket and stops the thread; waits a second or two at
    // most. Nothing is received afterwards.
    void close();

    // Bytes and messages sent so far, heartbeats included, WebSocket framing not.
    std::uint64_t bytesSent() const;
    std::uint64_t messagesSent() const;

    struct Impl;

private:
    explicit WebSocketLink(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

}  // namespace hosts::websocket
