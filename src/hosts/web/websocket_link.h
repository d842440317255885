// The page's connection to a desktop host: the browser's WebSocket, with heartbeats both ways.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace hosts::web {

struct LinkSettings {
    // The game's own texts the connection sends by itself: the heartbeat, which it also drops
    // from what it receives, and what a host tells a later opponent (unused: a page only joins).
    std::string heartbeat;
    std::string taken;
    // A peer that sends nothing, not even a heartbeat, for this long is taken for gone; a
    // heartbeat goes out every third of it.
    std::chrono::milliseconds silence{15000};
    std::size_t longestMessage = 2048;  // bytes; a longer one ends the connection
    std::size_t queuedMessages = 64;    // received and not yet taken; more ends the connection
};

struct Received {
    enum class Kind {
        nothing,  // no message came within the wait
        message,
        closed,  // the connection has ended; `text` says why, in words for the player
    };
    Kind kind = Kind::nothing;
    std::string text;
};

// The same calls as the desktop's connection. The browser runs the socket on the page's only
// thread: its messages, the heartbeats and the check for a silent peer happen whenever the game
// waits and hands the thread back to the page.
class WebSocketLink final {
public:
    // A page cannot listen for connections: always none, with the reason in `error`.
    static std::unique_ptr<WebSocketLink> listen(const std::string& address, std::uint16_t port,
                                                 const LinkSettings& settings, std::string& error);
    // Connects to a host; a failure is told by receive as the end.
    static std::unique_ptr<WebSocketLink> join(const std::string& host, std::uint16_t port,
                                               const LinkSettings& settings);

    ~WebSocketLink();
    WebSocketLink(const WebSocketLink&) = delete;
    WebSocketLink& operator=(const WebSocketLink&) = delete;

    std::uint16_t port() const;
    bool allInterfaces() const;

    // Queues one message; what cannot be sent any more is dropped.
    void send(const std::string& text);
    // The next message, waiting at most `wait` for one; every message that came before the end
    // is handed out before it is told.
    Received receive(std::chrono::milliseconds wait);

    // Sends what is queued and closes the WebSocket; waits a second or two at most. Nothing is
    // received afterwards.
    void close();

    // Bytes and messages sent so far, heartbeats included, WebSocket framing not.
    std::uint64_t bytesSent() const;
    std::uint64_t messagesSent() const;

    struct Impl;

private:
    explicit WebSocketLink(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace hosts::web
