// The page's connection to a desktop host: the browser's WebSocket through emscripten. Its events
// and the heartbeat timer run on the page's thread between the browser's frames.
#include "hosts/websocket/websocket_link.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/websocket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>

namespace hosts::websocket {

namespace {

// The longest gap between two heartbeat checks, in milliseconds; a short silence limit makes the
// gap smaller still.
constexpr double kLongestTickMilliseconds = 250.0;
// How many messages may wait for the socket to open; one more ends the connection.
constexpr std::size_t kMostUnsent = 256;
// How many bytes the browser may hold unsent once the socket is open: 256 * 2048 = 524288.
constexpr unsigned long long kMostUnsentBytes = 256ULL * 2048ULL;
// WebSocket's code for a normal closure, both sent when this side closes and looked for when the
// other side does.
constexpr unsigned short kCloseNormal = 1000;

}  // namespace

// The connection's state, shared by the game's calls and the browser's callbacks. It goes from
// waiting (neither `connected` nor `ended`) to connected to ended, or straight to ended when
// joining fails, and nothing leads back. The callbacks hold its bare address, so it must stay in
// place until the timer is stopped and the socket deleted.
struct WebSocketLink::Impl {
    explicit Impl(const LinkSettings& linkSettings) : settings(linkSettings) {}

    LinkSettings settings;
    std::string where;  // host:port, for the player
    // Zero or less means there is no socket to close or delete.
    EMSCRIPTEN_WEBSOCKET_T socket = 0;
    long ticker = 0;
    // Stays true after the end, unlike `connected`, so that onClose can tell a host never reached
    // from a connection lost later.
    bool opened = false;
    bool connected = false;
    bool ended = false;
    // The close event has come, so end must not close the socket again.
    bool socketClosed = false;
    std::deque<std::string> unsent;  // queued before the socket opened
    std::deque<std::string> received;
    // Set once, by the first end; receive hands it out after the last message.
    std::optional<std::string> endReason;
    // Both times are on emscripten_get_now's clock, in milliseconds, and start when the socket
    // opens.
    double lastHeard = 0.0;
    double lastSent = 0.0;
    std::uint64_t sentBytes = 0;
    std::uint64_t sentMessages = 0;

    // The first reason wins: a failed write that ends the connection is not renamed by the close
    // event that follows. Messages already received are kept for receive to hand out.
    void end(const std::string& reason) {
        if (ended) {
            return;
        }
        ended = true;
        connected = false;
        endReason = reason;
        stopTicker();
        if (socket > 0 && !socketClosed) {
            emscripten_websocket_close(socket, kCloseNormal, "");
        }
    }

    void stopTicker() {
        if (ticker != 0) {
            emscripten_clear_interval(ticker);
            ticker = 0;
        }
    }

    // Needs an open socket. A failure is not returned but ends the connection, so a caller that
    // goes on writing must look at `ended` afterwards.
    void write(const std::string& text) {
        unsigned long long buffered = 0;
        emscripten_websocket_get_buffered_amount(socket, &buffered);
        // The backlog is measured before this text is added, so it may pass the limit by one
        // message before the next write ends the connection.
        if (buffered > kMostUnsentBytes) {
            end("the opponent takes in nothing of what the game sends");
            return;
        }
        if (emscripten_websocket_send_utf8_text(socket, text.c_str()) != EMSCRIPTEN_RESULT_SUCCESS) {
            end("the connection to the opponent was lost");
            return;
        }
        // Any message puts off the next heartbeat, so heartbeats fill only the pauses in what the
        // game sends.
        lastSent = emscripten_get_now();
        sentBytes += text.size();
        ++sentMessages;
    }

    void queue(const std::string& text) {
        if (ended) {
            return;
        }
        if (connected) {
            write(text);
            return;
        }
        if (unsent.size() >= kMostUnsent) {
            end("the opponent takes in nothing of what the game sends");
            return;
        }
        unsent.push_back(text);
    }

    void onOpen() {
        if (ended) {
            return;
        }
        opened = true;
        connected = true;
        lastHeard = emscripten_get_now();
        lastSent = lastHeard;
        // The backlog goes out in the order it was queued, before anything sent later; a write
        // that fails stops it.
        while (!unsent.empty() && !ended) {
            write(unsent.front());
            unsent.pop_front();
        }
        if (ended) {
            return;
        }
        // With a silence limit of 15000 ms a heartbeat is due every 5000 ms, and the check runs
        // every min(250, 2500) = 250 ms. With a limit of 600 ms these become 200 ms and 100 ms.
        const double beatEvery = static_cast<double>(settings.silence.count()) / 3.0;
        ticker =
            emscripten_set_interval(&Impl::tick, std::min(kLongestTickMilliseconds, beatEvery / 2.0), this);
    }

    void onMessage(const EmscriptenWebSocketMessageEvent& event) {
        if (ended) {
            return;
        }
        // Noted before the text is looked at, so a heartbeat counts as a sign of life although it
        // is dropped below.
        lastHeard = emscripten_get_now();
        if (event.isText == 0) {
            end("the opponent sent binary data, not the game's messages");
            return;
        }
        // A text arrives with its terminating zero counted.
        const std::size_t length = event.numBytes > 0 ? event.numBytes - 1 : 0;
        // Checked before the text is copied; a length equal to the limit still passes.
        if (length > settings.longestMessage) {
            end("the opponent sent a message longer than any the game sends");
            return;
        }
        std::string text(reinterpret_cast<const char*>(event.data), length);
        if (text == settings.heartbeat) {
            return;
        }
        // The queue empties only as the game calls receive, so this bounds what can pile up
        // between its calls.
        if (received.size() >= settings.queuedMessages) {
            end("the opponent sends messages faster than any game types them");
            return;
        }
        received.push_back(std::move(text));
    }

    void onClose(const EmscriptenWebSocketCloseEvent& event) {
        // Set before end is called, which would otherwise close a socket that is already closed.
        socketClosed = true;
        if (!opened) {
            end("cannot reach the host " + where);
        } else if (event.code == kCloseNormal) {
            end("the opponent closed the connection");
        } else {
            end("the connection to the opponent was lost");
        }
    }

    // The heartbeat and the check for a silent opponent.
    static void tick(void* data) {
        Impl& impl = *static_cast<Impl*>(data);
        if (impl.ended) {
            return;
        }
        const double now = emscripten_get_now();
        const double silence = static_cast<double>(impl.settings.silence.count());
        if (now - impl.lastHeard > silence) {
            char text[96];
            std::snprintf(text, sizeof text, "the opponent has sent nothing, not even a heartbeat, for %g s",
                          silence / 1000.0);
            impl.end(text);
            return;
        }
        // Measured from the last write of any kind, so a heartbeat leaves at the first tick after
        // a third of the silence limit has passed.
        if (now - impl.lastSent >= silence / 3.0) {
            impl.write(impl.settings.heartbeat);
        }
    }

    // The C interface takes plain functions, so these static ones turn `data` back into the Impl
    // given at registration.
    static EM_BOOL whenOpened(int /*type*/, const EmscriptenWebSocketOpenEvent* /*event*/, void* data) {
        static_cast<Impl*>(data)->onOpen();
        return EM_TRUE;
    }
    static EM_BOOL whenMessaged(int /*type*/, const EmscriptenWebSocketMessageEvent* event, void* data) {
        static_cast<Impl*>(data)->onMessage(*event);
        return EM_TRUE;
    }
    static EM_BOOL whenClosed(int /*type*/, const EmscriptenWebSocketCloseEvent* event, void* data) {
        static_cast<Impl*>(data)->onClose(*event);
        return EM_TRUE;
    }
    // The browser tells no more of an error than that there was one; its close follows.
    static EM_BOOL whenFailed(int /*type*/, const EmscriptenWebSocketErrorEvent* /*event*/, void* /*data*/) {
        return EM_TRUE;
    }
};

WebSocketLink::WebSocketLink(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Closing first stops the timer, and deleting the socket releases its handle, before the Impl both
// point to can go.
WebSocketLink::~WebSocketLink() {
    close();
    if (impl_->socket > 0) {
        emscripten_websocket_delete(impl_->socket);
        impl_->socket = 0;
    }
}

std::unique_ptr<WebSocketLink> WebSocketLink::listen(const std::string& /*address*/, std::uint16_t /*port*/,
                                                     const LinkSettings& /*settings*/, std::string& error) {
    error = "a web page cannot host a game; it can join one with ?join=HOST:PORT";
    return nullptr;
}

// Returns at once with a link, whatever happens: a failure is kept as the end reason and comes out
// of the first receive. Messages may be sent straight away and wait until the socket opens.
std::unique_ptr<WebSocketLink> WebSocketLink::join(const Destination& destination,
                                                   const LinkSettings& settings) {
    auto impl = std::make_shared<Impl>(settings);
    const std::string& host = destination.host;
    const std::uint16_t port = destination.port;
    // An IPv6 address needs brackets to keep its colons apart from the port's: "::1" with port
    // 7000 gives "[::1]:7000".
    const std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    impl->where = name + ":" + std::to_string(port);
    // The browser throws at an address it cannot parse; only what names a machine goes in one.
    const bool plainName = std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == '_' || c == ':';
    });
    if (!plainName) {
        impl->end("the page cannot connect to a host named " + host);
        return std::unique_ptr<WebSocketLink>(new WebSocketLink(std::move(impl)));
    }
    if (emscripten_websocket_is_supported() == EM_FALSE) {
        impl->end("this browser has no WebSockets");
        return std::unique_ptr<WebSocketLink>(new WebSocketLink(std::move(impl)));
    }
    const std::string url = (destination.secure ? "wss://" : "ws://") + impl->where + destination.path;
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = url.c_str();
    attributes.protocols = nullptr;  // the host answers to no subprotocol
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) {
        impl->end("cannot connect to the host " + impl->where);
        return std::unique_ptr<WebSocketLink>(new WebSocketLink(std::move(impl)));
    }
    impl->socket = socket;
    // Moving the shared pointer into the link leaves the Impl where it is, so this address stays
    // good. The callbacks are set before control returns to the browser, so no event is missed.
    Impl* const data = impl.get();
    emscripten_websocket_set_onopen_callback(socket, data, &Impl::whenOpened);
    emscripten_websocket_set_onmessage_callback(socket, data, &Impl::whenMessaged);
    emscripten_websocket_set_onclose_callback(socket, data, &Impl::whenClosed);
    emscripten_websocket_set_onerror_callback(socket, data, &Impl::whenFailed);
    return std::unique_ptr<WebSocketLink>(new WebSocketLink(std::move(impl)));
}

// A page listens nowhere; these stay members to offer the desktop link's calls.
// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
std::uint16_t WebSocketLink::port() const {
    return 0;
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static)
bool WebSocketLink::allInterfaces() const {
    return false;
}

void WebSocketLink::send(const std::string& text) {
    impl_->queue(text);
}

// The page never waits: what has come is taken, and the game looks again at its next frame.
connection::Received WebSocketLink::receive(std::chrono::milliseconds /*wait*/) {
    // Messages come before the end, so what arrived ahead of a lost connection is still handed
    // out. Once they are gone, each further call gives the same end reason.
    if (!impl_->received.empty()) {
        connection::Received incoming{connection::Received::Kind::message,
                                      std::move(impl_->received.front())};
        impl_->received.pop_front();
        return incoming;
    }
    if (impl_->endReason) {
        return {connection::Received::Kind::closed, *impl_->endReason};
    }
    return {};
}

// The browser sends what it has taken before its closing handshake, and finishes the handshake
// on its own while the page stays open.
void WebSocketLink::close() {
    // After an earlier end this keeps its reason. Clearing the received messages makes the next
    // receive tell the end at once.
    Impl& impl = *impl_;
    impl.stopTicker();
    impl.end("the game is over");
    impl.received.clear();
}

std::uint64_t WebSocketLink::bytesSent() const {
    return impl_->sentBytes;
}

std::uint64_t WebSocketLink::messagesSent() const {
    return impl_->sentMessages;
}

}  // namespace hosts::websocket
