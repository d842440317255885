// The relay's server: one thread that listens, serves the page's files and seats the players of
// every room, over plain TCP or TLS. Each connection first sends an HTTP request: a page file is
// answered, /room/NEW or /room/CODE is upgraded to a WebSocket and takes a seat once the handshake
// is done (/room/CODE/back once its first message gives the seat's secret), anything else is refused. A
// connection that is slow to ask is let go after a few seconds, never having taken a seat.
#include "relay/relay_server.h"

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdio>
#include <deque>
#include <optional>
#include <utility>

#include "hosts/websocket/listening.h"
#include "hosts/websocket/peer_stream.h"
#include "hosts/websocket/websocket_link.h"
#include "network/message.h"
#include "network/room_code.h"
#include "relay/rooms.h"

namespace relay {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using ErrorCode = beast::error_code;
// Every connection's reads are paced as a direct host paces its peer's, from its first byte: no
// flood of pings, empty fragments or requests holds more of a core than a game's own lines.
using PlainStream = hosts::websocket::PeerStream;
using SecureStream = beast::ssl_stream<hosts::websocket::PeerStream>;

namespace {

// From the connection to its whole request, the TLS handshake included; and the WebSocket's own.
constexpr std::chrono::seconds kHandshakeTime{5};
// A seated player that sends nothing, not even the game's heartbeat, for this long is gone.
constexpr std::chrono::seconds kSilenceTime{60};
// A returning player's first message, its seat's secret, comes within this long or not at all.
constexpr std::chrono::seconds kReturnTime{5};
// Refused connections are read a little longer, so that the refusal is not lost to a reset.
constexpr std::chrono::seconds kDrainTime{1};
constexpr std::chrono::milliseconds kAcceptPause{100};  // after a failed accept (no descriptors left)
constexpr std::chrono::seconds kStoppingTime{1};
constexpr std::size_t kLongestRequest = 8192;  // bytes of a request's head
constexpr std::size_t kMostQueued = 64;        // messages on their way to one player
constexpr std::uint16_t kTakesNothing = 1008;
// Connections beyond two a room: page loads, handshakes under way.
constexpr std::size_t kSpareConnections = 1024;
constexpr std::string_view kRoomPath = "/room/";

void log(const std::string& text) {
    std::fprintf(stderr, "shellduel-relay: %s\n", text.c_str());
    std::fflush(stderr);
}

// The address a connection comes from, an IPv4 one as such also when it came over IPv6.
std::string addressOf(const tcp::socket& socket) {
    ErrorCode fault;
    const tcp::endpoint remote = socket.remote_endpoint(fault);
    if (fault) {
        return {};
    }
    const asio::ip::address address = remote.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

std::string_view view(beast::string_view text) {
    return {text.data(), text.size()};
}

bool sameText(std::string_view one, std::string_view other) {
    return network::capitals(one) == network::capitals(other);
}

}  // namespace

// What every connection shares: the options, the page, the rooms and the addresses.
struct Core {
    Core(const RelayOptions& relayOptions, PageFiles pageFiles, bool tls)
        : options(relayOptions),
          page(std::move(pageFiles)),
          scheme(tls ? "https" : "http"),
          book(relayOptions.addresses),
          rooms(RoomLimits{relayOptions.mostRooms, relayOptions.roomExpiry, relayOptions.rejoinTime,
                           relayOptions.codeSigns.empty() ? std::string(network::kCodeSigns)
                                                          : relayOptions.codeSigns},
                book, network::formatMessage(network::Heartbeat{}), log) {}

    // Only a page of the relay's own site, or of one the options allow, may open a WebSocket; a
    // program that is no browser sends no Origin.
    bool originAllowed(std::string_view origin, std::string_view host) const {
        if (origin.empty() || sameText(origin, scheme + "://" + std::string(host))) {
            return true;
        }
        return std::ranges::any_of(options.allowedOrigins, [origin](const std::string& allowed) {
            return sameText(origin, allowed);
        });
    }

    RelayOptions options;
    PageFiles page;
    std::string scheme;
    AddressBook book;
    Rooms rooms;
    std::size_t connections = 0;
    bool stopping = false;
};

namespace {

template <typename Stream>
class Connection final : public Seat, public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(std::shared_ptr<Core> core, Stream stream, std::string address)
        : core_(std::move(core)),
          address_(std::move(address)),
          stream_(std::move(stream)),
          returnTimer_(beast::get_lowest_layer(*stream_).get_executor()) {
        ++core_->connections;
        hosts::websocket::paceReads(beast::get_lowest_layer(*stream_));
    }
    ~Connection() override {
        --core_->connections;
        core_->book.release(address_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start() {
        beast::get_lowest_layer(*stream_).expires_after(kHandshakeTime);
        if constexpr (std::is_same_v<Stream, SecureStream>) {
            stream_->async_handshake(ssl::stream_base::server,
                                     [self = this->shared_from_this()](ErrorCode error) {
                                         if (!error) {
                                             self->readRequest();
                                         }
                                     });
        } else {
            readRequest();
        }
    }

    void deliver(std::string message, bool binary) override {
        if (closed_ || dismissal_) {
            return;
        }
        if (outgoing_.size() >= kMostQueued) {
            // The room closes once this call is over: the rooms are in the middle of passing on.
            dismiss({kTakesNothing, "takes in nothing of what is sent to it"});
            asio::post(socket_->get_executor(), [self = this->shared_from_this()] {
                self->core_->rooms.left(*self, Rooms::Ending::closed,
                                        self->who() + " took in nothing of what was sent to it",
                                        Clock::now());
            });
            return;
        }
        outgoing_.emplace_back(std::move(message), binary);
        write();
    }

    void dismiss(const Dismissal& why) override {
        if (closed_ || dismissal_ || !socket_) {
            return;
        }
        dismissal_ = why;
        write();
    }

private:
    // The room a WebSocket asks for: NEW, a code, or a code to return to.
    struct Wanted {
        std::string room;
        bool returning = false;
    };

    // --- the request

    void readRequest() {
        parser_.emplace();
        parser_->header_limit(kLongestRequest);
        parser_->body_limit(0);
        beast::get_lowest_layer(*stream_).expires_after(kHandshakeTime);
        http::async_read(*stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](ErrorCode error, std::size_t) {
                             if (!error) {
                                 self->answer();
                             }
                         });
    }

    void answer() {
        const http::request<http::empty_body>& request = parser_->get();
        const std::string_view target = view(request.target());
        if (websocket::is_upgrade(request)) {
            const std::optional<Wanted> wanted = roomOf(target);
            if (!wanted) {
                refuse(http::status::not_found,
                       "Only /room/NEW, /room/CODE and /room/CODE/back are WebSockets here.\n");
                return;
            }
            if (!core_->originAllowed(view(request[http::field::origin]), view(request[http::field::host]))) {
                refuse(http::status::forbidden, "A page of another site may not use this relay.\n");
                return;
            }
            upgrade(*wanted);
            return;
        }
        if (request.method() != http::verb::get && request.method() != http::verb::head) {
            refuse(http::status::method_not_allowed, "Only GET and HEAD.\n");
            return;
        }
        if (target.starts_with(kRoomPath)) {
            refuse(http::status::upgrade_required, "A room is a WebSocket.\n");
            return;
        }
        const PageFile* file = core_->page.find(target);
        if (file == nullptr) {
            refuse(http::status::not_found, "Nothing here.\n");
            return;
        }
        serve(*file, request);
    }

    // The room a WebSocket asks for: NEW or a code, in either case, or a code with /back after it.
    static std::optional<Wanted> roomOf(std::string_view target) {
        if (!target.starts_with(kRoomPath)) {
            return std::nullopt;
        }
        std::string_view rest = target.substr(kRoomPath.size());
        const bool returning = rest.ends_with(network::kReturnPath);
        if (returning) {
            rest.remove_suffix(network::kReturnPath.size());
        }
        std::string code = network::capitals(rest);
        if ((code == network::kNewRoom && !returning) || network::isRoomCode(code)) {
            return Wanted{std::move(code), returning};
        }
        return std::nullopt;
    }

    void serve(const PageFile& file, const http::request<http::empty_body>& request) {
        const bool gzipped =
            !file.gzipped.empty() &&
            network::capitals(view(request[http::field::accept_encoding])).find("GZIP") != std::string::npos;
        const std::string& body = gzipped ? file.gzipped : file.plain;
        auto response = std::make_shared<http::response<http::span_body<const char>>>(http::status::ok,
                                                                                      request.version());
        response->set(http::field::server, "shellduel-relay");
        response->set(http::field::content_type, file.type);
        response->set(http::field::cache_control, "no-cache");
        response->set(http::field::vary, "Accept-Encoding");
        response->set("X-Content-Type-Options", "nosniff");
        if (gzipped) {
            response->set(http::field::content_encoding, "gzip");
        }
        if (request.method() == http::verb::head) {
            response->content_length(body.size());
        } else {
            response->body() = http::span_body<const char>::value_type(body.data(), body.size());
            response->prepare_payload();
        }
        response->keep_alive(request.keep_alive());
        const bool again = request.keep_alive();
        beast::get_lowest_layer(*stream_).expires_after(kHandshakeTime * 2);
        if (request.method() == http::verb::head) {
            auto serializer =
                std::make_shared<http::response_serializer<http::span_body<const char>>>(*response);
            http::async_write_header(*stream_, *serializer,
                                     [self = this->shared_from_this(), response, serializer, again](
                                         ErrorCode error, std::size_t) { self->served(error, again); });
            return;
        }
        http::async_write(*stream_, *response,
                          [self = this->shared_from_this(), response, again](ErrorCode error, std::size_t) {
                              self->served(error, again);
                          });
    }

    void served(ErrorCode error, bool again) {
        if (error) {
            return;
        }
        if (again) {
            readRequest();
        } else {
            drain();
        }
    }

    void refuse(http::status status, std::string text) {
        auto response = std::make_shared<http::response<http::string_body>>(status, parser_->get().version());
        response->set(http::field::server, "shellduel-relay");
        response->set(http::field::content_type, "text/plain; charset=utf-8");
        response->body() = std::move(text);
        response->prepare_payload();
        response->keep_alive(false);
        beast::get_lowest_layer(*stream_).expires_after(kHandshakeTime);
        http::async_write(*stream_, *response,
                          [self = this->shared_from_this(), response](ErrorCode error, std::size_t) {
                              if (!error) {
                                  self->drain();
                              }
                          });
    }

    // Done sending: what the peer still sends is read and dropped until it closes, for a moment.
    void drain() {
        ErrorCode ignored;
        beast::get_lowest_layer(*stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
        beast::get_lowest_layer(*stream_).expires_after(kDrainTime);
        buffer_.consume(buffer_.size());
        beast::get_lowest_layer(*stream_).async_read_some(
            buffer_.prepare(kLongestRequest),
            [self = this->shared_from_this()](ErrorCode error, std::size_t) {
                if (!error) {
                    self->drain();
                }
            });
    }

    // --- the WebSocket

    void upgrade(const Wanted& wanted) {
        beast::get_lowest_layer(*stream_).expires_never();
        socket_.emplace(std::move(*stream_));
        stream_.reset();
        socket_->set_option(websocket::stream_base::timeout{kHandshakeTime, kSilenceTime, false});
        hosts::websocket::refuseBadCloseCodes(*socket_);
        socket_->read_message_max(hosts::websocket::LinkSettings{}.longestMessage);
        socket_->set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            response.set(http::field::server, "shellduel-relay");
        }));
        socket_->async_accept(parser_->get(), [self = this->shared_from_this(), wanted](ErrorCode error) {
            if (error) {
                return;
            }
            self->parser_.reset();
            self->buffer_.consume(self->buffer_.size());
            self->seated(wanted);
        });
    }

    void seated(const Wanted& wanted) {
        ErrorCode ignored;
        beast::get_lowest_layer(*socket_).socket().set_option(tcp::no_delay(true), ignored);
        if (core_->stopping) {
            dismiss({static_cast<std::uint16_t>(websocket::close_code::going_away), "the relay is stopping"});
        } else if (wanted.returning) {
            awaitSecret(wanted.room);
            return;
        } else if (wanted.room == network::kNewRoom) {
            core_->rooms.open(this->shared_from_this(), Clock::now());
        } else {
            core_->rooms.join(wanted.room, address_, this->shared_from_this(), Clock::now());
        }
        readMessage();
    }

    // A returning player holds no seat until its first message, within a few seconds, gives the
    // secret of one; anything else, or nothing, is a wrong secret.
    void awaitSecret(const std::string& code) {
        returnTimer_.expires_after(kReturnTime);
        returnTimer_.async_wait([self = this->shared_from_this(), code](ErrorCode error) {
            if (!error && !self->answered_) {
                self->answered_ = true;
                self->core_->rooms.back(code, {}, self->address_, self, Clock::now());
            }
        });
        socket_->async_read(buffer_, [self = this->shared_from_this(), code](ErrorCode error, std::size_t) {
            if (self->answered_) {
                // Too late: the wrong secret's close is on its way; what comes meanwhile is dropped.
                self->afterRead(error);
                return;
            }
            self->answered_ = true;
            self->returnTimer_.cancel();
            std::optional<std::string> secret;
            if (!error && self->socket_->got_text()) {
                secret = network::secretOfReturn(beast::buffers_to_string(self->buffer_.data()));
            }
            self->buffer_.consume(self->buffer_.size());
            // A connection that ends before its first message has missed as surely as a wrong one.
            self->closed_ = self->closed_ || static_cast<bool>(error);
            self->core_->rooms.back(code, secret.value_or(std::string()), self->address_, self, Clock::now());
            if (!error) {
                self->readMessage();
            }
        });
    }

    std::string who() const { return place == 0 ? "the opener" : "the friend"; }

    void readMessage() {
        socket_->async_read(buffer_, [self = this->shared_from_this()](ErrorCode error, std::size_t) {
            self->afterRead(error);
        });
    }

    void afterRead(ErrorCode error) {
        if (error) {
            closed_ = true;
            std::string why = who();
            // A page going away (a reload) closes with 1001: as lost as a connection that just ends.
            Rooms::Ending ending = Rooms::Ending::closed;
            if (error == websocket::error::bad_close_code ||
                !hosts::websocket::closeCodeAllowed(socket_->reason().code)) {
                why += " closed its connection with a code no WebSocket sends";
            } else if (error == websocket::error::closed) {
                if (socket_->reason().code == websocket::close_code::going_away) {
                    ending = Rooms::Ending::lost;
                }
                why += " closed its connection";
            } else if (error == websocket::error::message_too_big ||
                       error == websocket::error::buffer_overflow) {
                why += " sent a message longer than any the game sends";
            } else {
                ending = Rooms::Ending::lost;
                why += " lost its connection";
            }
            core_->rooms.left(*this, ending, why, Clock::now());
            return;
        }
        std::string message = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        core_->rooms.pass(*this, std::move(message), !socket_->got_text());
        readMessage();
    }

    void write() {
        if (writing_ || closed_) {
            return;
        }
        if (outgoing_.empty()) {
            if (dismissal_) {
                writing_ = true;
                socket_->async_close(
                    websocket::close_reason(static_cast<websocket::close_code>(dismissal_->code),
                                            dismissal_->reason),
                    [self = this->shared_from_this()](ErrorCode) {
                        self->writing_ = false;
                        self->closed_ = true;
                        beast::get_lowest_layer(*self->socket_).close();
                    });
            }
            return;
        }
        writing_ = true;
        socket_->text(!outgoing_.front().second);
        socket_->async_write(asio::buffer(outgoing_.front().first),
                             [self = this->shared_from_this()](ErrorCode error, std::size_t) {
                                 self->writing_ = false;
                                 if (error) {
                                     self->closed_ = true;
                                     return;
                                 }
                                 self->outgoing_.pop_front();
                                 self->write();
                             });
    }

    std::shared_ptr<Core> core_;
    std::string address_;
    std::optional<Stream> stream_;                     // until the upgrade
    std::optional<websocket::stream<Stream>> socket_;  // after it
    beast::flat_buffer buffer_{kLongestRequest};
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::deque<std::pair<std::string, bool>> outgoing_;
    std::optional<Dismissal> dismissal_;
    asio::steady_timer returnTimer_;
    bool answered_ = false;  // a returning player's secret, or the lack of it, has been judged
    bool writing_ = false;
    bool closed_ = false;
};

}  // namespace

struct RelayServer::Impl {
    Impl(const RelayOptions& options, PageFiles page, bool tls)
        : core(std::make_shared<Core>(options, std::move(page), tls)) {}

    void acceptNext() {
        acceptor->async_accept([this](ErrorCode error, tcp::socket incoming) {
            if (core->stopping) {
                return;
            }
            if (error) {
                // Most likely no descriptor is left: a pause, rather than a loop that fails at once.
                pause.expires_after(kAcceptPause);
                pause.async_wait([this](ErrorCode waitError) {
                    if (!waitError && !core->stopping) {
                        acceptNext();
                    }
                });
                return;
            }
            take(std::move(incoming));
            acceptNext();
        });
    }

    void take(tcp::socket incoming) {
        const std::string address = addressOf(incoming);
        const std::size_t most = core->options.mostRooms * 2 + kSpareConnections;
        if (address.empty() || core->connections >= most || !core->book.admit(address)) {
            ErrorCode ignored;
            incoming.close(ignored);
            return;
        }
        if (tlsContext) {
            std::make_shared<Connection<SecureStream>>(core, SecureStream(std::move(incoming), *tlsContext),
                                                       address)
                ->start();
        } else {
            std::make_shared<Connection<PlainStream>>(core, PlainStream(std::move(incoming)), address)
                ->start();
        }
    }

    void sweep() {
        const auto every = std::min<Clock::duration>(
            {std::chrono::seconds(1), core->options.roomExpiry / 4, core->options.rejoinTime / 4});
        sweeper.expires_after(every);
        sweeper.async_wait([this](ErrorCode error) {
            if (error || core->stopping) {
                return;
            }
            const Clock::time_point now = Clock::now();
            core->rooms.expire(now);
            core->book.sweep(now);
            sweep();
        });
    }

    void stop() {
        log("stopping; " + std::to_string(core->rooms.count()) + " rooms open");
        core->stopping = true;
        ErrorCode ignored;
        acceptor->close(ignored);
        sweeper.cancel();
        pause.cancel();
        core->rooms.closeAll();
        pause.expires_after(kStoppingTime);
        pause.async_wait([this](ErrorCode) { io.stop(); });
    }

    // The connections the context still holds reach the core and the TLS context as they go:
    // the context goes before both.
    std::optional<ssl::context> tlsContext;
    asio::io_context io{1};
    std::shared_ptr<Core> core;
    std::optional<tcp::acceptor> acceptor;
    asio::steady_timer sweeper{io};
    asio::steady_timer pause{io};
    asio::signal_set signals{io, SIGINT, SIGTERM};
    std::uint16_t port = 0;
};

RelayServer::RelayServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RelayServer::~RelayServer() {
    impl_->core->rooms.closeAll();
}

std::unique_ptr<RelayServer> RelayServer::open(const RelayOptions& options, PageFiles page,
                                               std::string& error) {
    const bool tls = !options.tlsCertificate.empty();
    auto impl = std::make_unique<Impl>(options, std::move(page), tls);
    ErrorCode fault;
    if (tls) {
        impl->tlsContext.emplace(ssl::context::tls_server);
        impl->tlsContext->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                                          ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                                          ssl::context::no_tlsv1_1 | ssl::context::single_dh_use,
                                      fault);
        if (!fault) {
            impl->tlsContext->use_certificate_chain_file(options.tlsCertificate, fault);
            if (fault) {
                error = "cannot use the certificate " + options.tlsCertificate + ": " + fault.message();
                return nullptr;
            }
        }
        if (!fault) {
            impl->tlsContext->use_private_key_file(options.tlsKey, ssl::context::pem, fault);
            if (fault) {
                error = "cannot use the key " + options.tlsKey + ": " + fault.message();
                return nullptr;
            }
        }
        if (fault) {
            error = "cannot set up TLS: " + fault.message();
            return nullptr;
        }
    }
    if (std::optional<std::string> refusal =
            hosts::websocket::listenAt(impl->io, impl->acceptor, options.address, options.port)) {
        error = std::move(*refusal);
        return nullptr;
    }
    impl->port = impl->acceptor->local_endpoint().port();
    return std::unique_ptr<RelayServer>(new RelayServer(std::move(impl)));
}

std::uint16_t RelayServer::port() const {
    return impl_->port;
}

bool RelayServer::secure() const {
    return impl_->tlsContext.has_value();
}

void RelayServer::run() {
    impl_->signals.async_wait([this](ErrorCode error, int) {
        if (!error) {
            impl_->stop();
        }
    });
    impl_->acceptNext();
    impl_->sweep();
    impl_->io.run();
}

}  // namespace relay
