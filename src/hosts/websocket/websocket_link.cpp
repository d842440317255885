// The connection between two machines playing one battle: a WebSocket of Boost.Beast on an Asio
// thread of its own. Every handler runs on that thread; the game's thread only posts sends and
// takes received messages from a bounded queue.
#include "hosts/websocket/websocket_link.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "hosts/websocket/listening.h"
#include "hosts/websocket/peer_stream.h"

namespace hosts::websocket {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = beast::error_code;
using Socket = PeerSocket;
using SecureSocket = websocket::stream<beast::ssl_stream<PeerStream>>;

namespace {

constexpr std::chrono::seconds kHandshakeTime{5};
// How long a peer has to answer the closing handshake; the stream's own timer runs this long
// even when the connection is dropped before.
constexpr std::chrono::seconds kCloseAnswerTime{1};
constexpr std::chrono::seconds kConnectTime{10};
constexpr std::chrono::milliseconds kLongestTick{250};
constexpr std::chrono::milliseconds kClosingTime{1500};
constexpr std::size_t kMostUnsent = 256;
// Connections in their opening or being turned away at one time; a newer one lets the oldest go,
// so that connections which never finish their opening cannot keep a real opponent out.
constexpr std::size_t kMostVisitors = 8;

// Why the connection ended; `closeCode` is the code of the peer's close frame, if one came.
std::string lostReason(const ErrorCode& error, std::uint16_t closeCode) {
    if (error == websocket::error::bad_close_code || !closeCodeAllowed(closeCode)) {
        return "the opponent closed the connection with a code no WebSocket sends";
    }
    if (error == websocket::error::closed) {
        return "the opponent closed the connection";
    }
    if (error == asio::ssl::error::stream_truncated) {
        return "the connection to the opponent was lost";
    }
    if (error.category() == asio::error::get_ssl_category()) {
        return "the secure connection failed: " + error.message();
    }
    if (error == websocket::error::message_too_big || error == websocket::error::buffer_overflow) {
        return "the opponent sent a message longer than any the game sends";
    }
    if (error == asio::error::eof || error == asio::error::connection_reset ||
        error == beast::error::timeout) {
        return "the connection to the opponent was lost";
    }
    return "the connection to the opponent failed: " + error.message();
}

}  // namespace

// A connection in its opening, or past it and being told that the game is taken.
struct Visitor {
    explicit Visitor(tcp::socket incoming) : socket(std::move(incoming)) {}
    Socket socket;
    beast::flat_buffer buffer;
    http::request_parser<http::empty_body> parser;
    http::response<http::string_body> refusal;
};

struct WebSocketLink::Impl : std::enable_shared_from_this<WebSocketLink::Impl> {
    explicit Impl(const LinkSettings& linkSettings) : settings(linkSettings) {
        rules.allowedOrigins = settings.allowedOrigins;
    }

    LinkSettings settings;
    ScreenRules rules;
    // Before the context: a secure socket holds on to it until it goes.
    std::optional<asio::ssl::context> tlsContext;
    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{io.get_executor()};
    std::thread thread;
    std::optional<tcp::acceptor> acceptor;
    bool everyInterface = false;
    std::uint16_t listenPort = 0;
    std::shared_ptr<Socket> socket;                // the opponent's, once one has opened a WebSocket
    std::optional<SecureSocket> secureSocket;      // instead of `socket`, over TLS
    std::list<std::shared_ptr<Visitor>> visitors;  // oldest first
    std::shared_ptr<tcp::resolver> resolver;
    asio::steady_timer ticker{io};
    beast::flat_buffer readBuffer;

    // Only on the link's thread.
    bool connected = false;
    bool ended = false;
    bool closing = false;
    bool writing = false;
    std::deque<std::string> unsent;
    Clock::time_point lastHeard{};
    Clock::time_point lastSent{};

    // Shared with the game's thread.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> received;
    std::optional<std::string> endReason;
    bool stopped = false;
    std::atomic<std::uint64_t> sentBytes{0};
    std::atomic<std::uint64_t> sentMessages{0};

    // Runs `work` on the WebSocket in use, plain or secure.
    template <typename Work>
    void onSocket(Work&& use) {
        if (secureSocket) {
            use(*secureSocket);
        } else {
            use(*socket);
        }
    }

    void start() {
        thread = std::thread([self = shared_from_this()] {
            self->io.run();
            // Stopped at the close: what the ending cancelled (reads, timers) is still queued. It
            // runs here, so that nothing queued holds on to the link.
            self->io.restart();
            self->io.poll();
        });
    }

    // Ends the connection once, with the reason the game is told.
    void end(const std::string& reason) {
        if (ended) {
            return;
        }
        ended = true;
        connected = false;
        {
            const std::lock_guard lock(mutex);
            endReason = reason;
        }
        changed.notify_all();
        ErrorCode ignored;
        ticker.cancel();
        if (acceptor) {
            acceptor->close(ignored);
        }
        if (socket) {
            beast::get_lowest_layer(*socket).close();
        }
        if (secureSocket) {
            beast::get_lowest_layer(*secureSocket).close();
        }
        for (const std::shared_ptr<Visitor>& visitor : visitors) {
            beast::get_lowest_layer(visitor->socket).close();
        }
        if (resolver) {
            resolver->cancel();
        }
        finish();
    }

    void finish() {
        {
            const std::lock_guard lock(mutex);
            stopped = true;
        }
        changed.notify_all();
        work.reset();
    }

    // --- the host's side

    void acceptNext() {
        acceptor->async_accept([self = shared_from_this()](ErrorCode error, tcp::socket incoming) {
            if (self->ended) {
                return;
            }
            if (error) {
                self->end("no opponent could connect: " + error.message());
                return;
            }
            self->acceptNext();
            self->screen(std::make_shared<Visitor>(std::move(incoming)));
        });
    }

    void letGo(const std::shared_ptr<Visitor>& visitor) {
        beast::get_lowest_layer(visitor->socket).close();
        visitors.remove(visitor);
    }

    // Reads the opening request within the handshake's time; only a WebSocket at the game's path,
    // from a desktop game or a page of an allowed site, goes on. Until its WebSocket is open a
    // connection holds no place: the first to open one is the opponent.
    void screen(const std::shared_ptr<Visitor>& visitor) {
        if (visitors.size() >= kMostVisitors) {
            letGo(visitors.front());
        }
        visitors.push_back(visitor);
        PeerStream& stream = visitor->socket.next_layer();
        paceReads(stream);
        stream.expires_after(kHandshakeTime);
        visitor->parser.header_limit(kLongestOpening);
        http::async_read(stream, visitor->buffer, visitor->parser,
                         [self = shared_from_this(), visitor](ErrorCode error, std::size_t) {
                             if (self->ended) {
                                 return;
                             }
                             if (error) {
                                 self->letGo(visitor);
                                 return;
                             }
                             const Screening screening =
                                 screenOpening(openingOf(visitor->parser.get()), self->rules);
                             if (screening.accepted) {
                                 self->openWebSocket(visitor);
                             } else {
                                 self->refuse(visitor, screening);
                             }
                         });
    }

    void refuse(const std::shared_ptr<Visitor>& visitor, const Screening& screening) {
        http::response<http::string_body>& answer = visitor->refusal;
        answer.result(screening.status);
        answer.version(11);
        answer.set(http::field::content_type, "text/plain");
        answer.set(http::field::connection, "close");
        if (screening.status == 426) {
            answer.set(http::field::upgrade, "websocket");
        }
        answer.body() = screening.reason + "\n";
        answer.prepare_payload();
        http::async_write(
            visitor->socket.next_layer(), answer,
            [self = shared_from_this(), visitor](ErrorCode, std::size_t) { self->letGo(visitor); });
    }

    void openWebSocket(const std::shared_ptr<Visitor>& visitor) {
        visitor->socket.next_layer().expires_never();
        visitor->socket.set_option(
            websocket::stream_base::timeout{kHandshakeTime, websocket::stream_base::none(), false});
        visitor->socket.async_accept(
            visitor->parser.get(), [self = shared_from_this(), visitor](ErrorCode error) {
                if (self->ended) {
                    return;
                }
                if (error) {
                    self->letGo(visitor);
                    return;
                }
                if (self->socket) {
                    self->turnAway(visitor);
                    return;
                }
                self->visitors.remove(visitor);
                // The stream stays in the visitor, which the link now holds as its opponent's.
                self->socket = std::shared_ptr<Socket>(visitor, &visitor->socket);
                self->prepare(
                    websocket::stream_base::timeout{kHandshakeTime, websocket::stream_base::none(), false});
                self->opened();
            });
    }

    // A later opponent: told that the game is taken, then let go.
    void turnAway(const std::shared_ptr<Visitor>& visitor) {
        Socket& other = visitor->socket;
        other.set_option(websocket::stream_base::timeout{kCloseAnswerTime, kHandshakeTime, false});
        other.text(true);
        refuseBadCloseCodes(other);
        other.async_write(asio::buffer(settings.taken), [self = shared_from_this(), visitor](
                                                            ErrorCode writeError, std::size_t) {
            if (writeError || self->ended) {
                self->letGo(visitor);
                return;
            }
            visitor->socket.async_close(websocket::close_code::try_again_later,
                                        [self, visitor](ErrorCode) { self->letGo(visitor); });
        });
    }

    // --- the joiner's side

    // Over TLS the relay's certificate must be good for the name connected to, and signed by an
    // authority of the system's or of the named file.
    bool secure(const Destination& to) {
        namespace ssl = asio::ssl;
        ErrorCode fault;
        tlsContext.emplace(ssl::context::tls_client);
        if (to.authorities.empty()) {
            tlsContext->set_default_verify_paths(fault);
        } else {
            tlsContext->load_verify_file(to.authorities, fault);
        }
        if (fault) {
            end("cannot read the certificate authorities " +
                (to.authorities.empty() ? std::string("of the system") : to.authorities) + ": " +
                fault.message());
            return false;
        }
        tlsContext->set_verify_mode(ssl::verify_peer);
        secureSocket.emplace(io, *tlsContext);
        paceReads(secureSocket->next_layer().next_layer());
        // The name the relay is asked for, so that one address can serve several names.
        SSL_ctrl(secureSocket->next_layer().native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME,
                 TLSEXT_NAMETYPE_host_name, static_cast<void*>(const_cast<char*>(to.host.c_str())));
        secureSocket->next_layer().set_verify_callback(ssl::host_name_verification(to.host));
        return true;
    }

    void connect(const Destination& to) {
        if (to.secure) {
            if (!secure(to)) {
                return;
            }
        } else {
            socket = std::make_shared<Socket>(io);
            paceReads(socket->next_layer());
        }
        resolver = std::make_shared<tcp::resolver>(io);
        const std::string name = to.host.find(':') != std::string::npos ? "[" + to.host + "]" : to.host;
        const std::string where = name + ":" + std::to_string(to.port);
        resolver->async_resolve(
            to.host, std::to_string(to.port),
            [self = shared_from_this(), where, path = to.path](ErrorCode error,
                                                               const tcp::resolver::results_type& found) {
                if (error) {
                    self->end("cannot find the host " + where + ": " + error.message());
                    return;
                }
                self->onSocket([&](auto& ws) {
                    beast::get_lowest_layer(ws).expires_after(kConnectTime);
                    beast::get_lowest_layer(ws).async_connect(
                        found, [self, where, path](ErrorCode connectError, const tcp::endpoint&) {
                            if (connectError) {
                                self->end("cannot reach the host " + where + ": " + connectError.message());
                                return;
                            }
                            self->shakeHands(where, path);
                        });
                });
            });
    }

    void shakeHands(const std::string& where, const std::string& path) {
        if (secureSocket) {
            beast::get_lowest_layer(*secureSocket).expires_after(kHandshakeTime);
            secureSocket->next_layer().async_handshake(
                asio::ssl::stream_base::client, [self = shared_from_this(), where, path](ErrorCode error) {
                    if (self->ended) {
                        return;
                    }
                    if (error) {
                        self->end("no secure connection to " + where + ": " + error.message());
                        return;
                    }
                    self->upgrade(where, path);
                });
            return;
        }
        upgrade(where, path);
    }

    void upgrade(const std::string& where, const std::string& path) {
        onSocket([&](auto& ws) {
            beast::get_lowest_layer(ws).expires_never();
            prepare(websocket::stream_base::timeout{kHandshakeTime, websocket::stream_base::none(), false});
            ws.async_handshake(where, path, [self = shared_from_this(), where](ErrorCode shakeError) {
                if (self->ended) {
                    return;
                }
                if (shakeError) {
                    self->end("the host " + where +
                              " did not answer as a shellduel game: " + shakeError.message());
                    return;
                }
                self->opened();
            });
        });
    }

    // --- both sides

    void prepare(const websocket::stream_base::timeout& timeout) {
        onSocket([&](auto& ws) {
            ws.set_option(timeout);
            ws.read_message_max(settings.longestMessage);
            ws.text(true);
            refuseBadCloseCodes(ws);
        });
    }

    void opened() {
        // Lines are small and wanted at once: no waiting to gather them into larger packets.
        onSocket([](auto& ws) {
            ErrorCode ignored;
            beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
        });
        connected = true;
        lastHeard = Clock::now();
        lastSent = Clock::now();
        read();
        tick();
        write();
    }

    void read() {
        onSocket([&](auto& ws) {
            ws.async_read(readBuffer, [self = shared_from_this()](ErrorCode error, std::size_t) {
                self->onSocket([&](auto& same) { self->take(same, error); });
            });
        });
    }

    // The code of the peer's close frame; none (0) until one comes.
    std::uint16_t closeCode() {
        std::uint16_t code = 0;
        onSocket([&](const auto& ws) { code = ws.reason().code; });
        return code;
    }

    template <typename WebSocket>
    void take(WebSocket& ws, const ErrorCode& error) {
        if (ended) {
            return;
        }
        if (error && !closeCodeAllowed(ws.reason().code)) {
            end(lostReason(error, ws.reason().code));
            return;
        }
        if (error == websocket::error::closed && !ws.reason().reason.empty()) {
            // A relay says why it lets a player go: no such room, the room expired, ...
            end("the connection was closed: " + std::string(ws.reason().reason.c_str()));
            return;
        }
        if (error) {
            end(lostReason(error, ws.reason().code));
            return;
        }
        lastHeard = Clock::now();
        if (!ws.got_text()) {
            end("the opponent sent binary data, not the game's messages");
            return;
        }
        std::string text = beast::buffers_to_string(readBuffer.data());
        readBuffer.consume(readBuffer.size());
        if (text != settings.heartbeat) {
            bool flooded = false;
            {
                const std::lock_guard lock(mutex);
                flooded = received.size() >= settings.queuedMessages;
                if (!flooded) {
                    received.push_back(std::move(text));
                }
            }
            if (flooded) {
                end("the opponent sends messages faster than any game types them");
                return;
            }
            changed.notify_all();
        }
        read();
    }

    void tick() {
        const auto beatEvery = settings.silence / 3;
        ticker.expires_after(std::min<Clock::duration>(kLongestTick, beatEvery / 2));
        ticker.async_wait([self = shared_from_this(), beatEvery](ErrorCode error) {
            if (error || self->ended) {
                return;
            }
            const Clock::time_point now = Clock::now();
            if (now - self->lastHeard > self->settings.silence) {
                const auto seconds = std::chrono::duration<double>(self->settings.silence).count();
                char text[96];
                std::snprintf(text, sizeof text,
                              "the opponent has sent nothing, not even a heartbeat, for %g s", seconds);
                self->end(text);
                return;
            }
            if (now - self->lastSent >= beatEvery && !self->closing) {
                self->queue(self->settings.heartbeat);
            }
            self->tick();
        });
    }

    void queue(std::string text) {
        if (ended) {
            return;
        }
        if (unsent.size() >= kMostUnsent) {
            end("the opponent takes in nothing of what the game sends");
            return;
        }
        unsent.push_back(std::move(text));
        write();
    }

    void write() {
        if (!connected || writing || ended) {
            return;
        }
        if (unsent.empty()) {
            if (closing) {
                shut();
            }
            return;
        }
        writing = true;
        lastSent = Clock::now();
        onSocket([&](auto& ws) {
            ws.async_write(asio::buffer(unsent.front()),
                           [self = shared_from_this()](ErrorCode error, std::size_t bytes) {
                               self->writing = false;
                               if (self->ended) {
                                   return;
                               }
                               if (error) {
                                   self->end(lostReason(error, self->closeCode()));
                                   return;
                               }
                               self->sentBytes += bytes;
                               ++self->sentMessages;
                               self->unsent.pop_front();
                               self->write();
                           });
        });
    }

    void shut() {
        connected = false;
        onSocket([&](auto& ws) {
            ws.set_option(
                websocket::stream_base::timeout{kCloseAnswerTime, websocket::stream_base::none(), false});
            ws.async_close(websocket::close_code::normal,
                           [self = shared_from_this()](ErrorCode) { self->end("the game is over"); });
        });
    }

    void beginClosing() {
        if (ended) {
            return;
        }
        closing = true;
        if (!connected) {
            end("the game is over");
            return;
        }
        write();
    }
};

namespace {

// Runs `work` on the link's thread. The link is held only weakly: a thread that has already
// stopped never runs it, and must not keep the link alive through it.
template <typename Work>
void post(const std::shared_ptr<WebSocketLink::Impl>& impl, Work work) {
    asio::post(impl->io, [weak = std::weak_ptr<WebSocketLink::Impl>(impl), work] {
        if (const std::shared_ptr<WebSocketLink::Impl> alive = weak.lock()) {
            work(*alive);
        }
    });
}

}  // namespace

WebSocketLink::WebSocketLink(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebSocketLink::~WebSocketLink() {
    close();
}

std::unique_ptr<WebSocketLink> WebSocketLink::listen(const std::string& address, std::uint16_t port,
                                                     const LinkSettings& settings, std::string& error) {
    auto impl = std::make_shared<Impl>(settings);
    if (std::optional<std::string> refusal = listenAt(impl->io, impl->acceptor, address, port)) {
        error = std::move(*refusal);
        return nullptr;
    }
    impl->everyInterface = address.empty();
    impl->listenPort = impl->acceptor->local_endpoint().port();
    impl->acceptNext();
    impl->start();
    return std::unique_ptr<WebSocketLink>(new WebSocketLink(std::move(impl)));
}

std::unique_ptr<WebSocketLink> WebSocketLink::join(const Destination& destination,
                                                   const LinkSettings& settings) {
    auto impl = std::make_shared<Impl>(settings);
    impl->connect(destination);
    impl->start();
    return std::unique_ptr<WebSocketLink>(new WebSocketLink(std::move(impl)));
}

std::uint16_t WebSocketLink::port() const {
    return impl_->listenPort;
}

bool WebSocketLink::allInterfaces() const {
    return impl_->everyInterface;
}

void WebSocketLink::send(const std::string& text) {
    post(impl_, [text](Impl& impl) { impl.queue(text); });
}

connection::Received WebSocketLink::receive(std::chrono::milliseconds wait) {
    std::unique_lock lock(impl_->mutex);
    impl_->changed.wait_for(lock, wait, [this] { return !impl_->received.empty() || impl_->endReason; });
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

void WebSocketLink::close() {
    if (!impl_->thread.joinable()) {
        return;
    }
    post(impl_, [](Impl& impl) { impl.beginClosing(); });
    {
        std::unique_lock lock(impl_->mutex);
        impl_->changed.wait_for(lock, kClosingTime, [this] { return impl_->stopped; });
    }
    // Every operation ends with the connection. The thread is stopped rather than left to run dry:
    // when both ends close at the same moment, the WebSocket's close and its read can each wait for
    // the other for good, and their handlers would keep it running.
    post(impl_, [](Impl& impl) {
        impl.end("the game is over");
        impl.io.stop();
    });
    impl_->thread.join();
    // A WebSocket keeps the handlers of operations it had put aside; with the thread gone they
    // never run, and they hold the connection: dropping the sockets lets them go.
    impl_->visitors.clear();
    impl_->socket.reset();
    impl_->secureSocket.reset();
    impl_->acceptor.reset();
    impl_->resolver.reset();
}

std::uint64_t WebSocketLink::bytesSent() const {
    return impl_->sentBytes;
}

std::uint64_t WebSocketLink::messagesSent() const {
    return impl_->sentMessages;
}

}  // namespace hosts::websocket
