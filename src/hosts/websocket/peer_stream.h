// The WebSocket to a peer over Boost.Beast, held to what the game needs: its reads paced so that no
// flood of frames (pings, empty fragments) keeps this machine busy, its opening request screened,
// and a close with a code no WebSocket sends refused rather than answered.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/basic_stream.hpp>
#include <boost/beast/core/rate_policy.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/websocket.hpp>
#include <cstddef>
#include <string_view>

#include "hosts/websocket/handshake_screen.h"

namespace hosts::websocket {

// Far above the game's own traffic (a line is some tens of bytes, no message over 2 KiB) and far
// below what costs a core: a peer can send no more than this a second, whatever its frames.
inline constexpr std::size_t kReadBytesPerSecond = 16 * 1024;
// The opening request's headers; a longer one is no game's or browser's.
inline constexpr std::uint32_t kLongestOpening = 8 * 1024;

using PeerStream = boost::beast::basic_stream<boost::asio::ip::tcp, boost::asio::any_io_executor,
                                              boost::beast::simple_rate_policy>;
using PeerSocket = boost::beast::websocket::stream<PeerStream>;
using OpeningMessage = boost::beast::http::request<boost::beast::http::empty_body>;

inline void paceReads(PeerStream& stream) {
    stream.rate_policy().read_limit(kReadBytesPerSecond);
}

inline std::string_view viewOf(boost::beast::string_view text) {
    return {text.data(), text.size()};
}

// The request's parts the screen looks at; views into `message`, which must outlive them.
inline OpeningRequest openingOf(const OpeningMessage& message) {
    namespace http = boost::beast::http;
    OpeningRequest request;
    request.method = viewOf(message.method_string());
    request.target = viewOf(message.target());
    request.upgrade = boost::beast::websocket::is_upgrade(message);
    if (const auto origin = message.find(http::field::origin); origin != message.end()) {
        request.origin = viewOf(origin->value());
    }
    request.host = viewOf(message[http::field::host]);
    return request;
}

// A peer's close with a code outside those allowed is not answered: the connection is dropped
// there, and the read that saw it ends with the stream's reason() holding the code. The stream
// must stay where it is while the callback is set.
template <typename WebSocket>
void refuseBadCloseCodes(WebSocket& socket) {
    socket.control_callback([&socket](boost::beast::websocket::frame_type kind, boost::beast::string_view) {
        if (kind == boost::beast::websocket::frame_type::close && !closeCodeAllowed(socket.reason().code)) {
            boost::beast::get_lowest_layer(socket).close();
        }
    });
}

}  // namespace hosts::websocket
