// Opening the socket that waits for connections, the same for a hosting game and for the relay.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace hosts::websocket {

// Listens at `address` (empty: every interface, IPv6 and IPv4 alike, or IPv4 alone on a machine
// without IPv6) and `port` (0: one the system picks). The reason, in words for the player, when it
// cannot.
inline std::optional<std::string> listenAt(boost::asio::io_context& io,
                                           std::optional<boost::asio::ip::tcp::acceptor>& acceptor,
                                           const std::string& address, std::uint16_t port) {
    namespace asio = boost::asio;
    using asio::ip::tcp;
    boost::system::error_code fault;
    tcp::endpoint endpoint(tcp::v6(), port);
    if (!address.empty()) {
        const asio::ip::address parsed = asio::ip::make_address(address, fault);
        if (fault) {
            return "not an address of this machine to listen on: " + address;
        }
        endpoint = tcp::endpoint(parsed, port);
    }
    const auto open = [&](const tcp::endpoint& where) {
        fault.clear();
        acceptor.emplace(io);
        acceptor->open(where.protocol(), fault);
        if (!fault && where.protocol() == tcp::v6() && address.empty()) {
            acceptor->set_option(asio::ip::v6_only(false), fault);
        }
        if (!fault) {
            acceptor->set_option(asio::socket_base::reuse_address(true), fault);
        }
        if (!fault) {
            acceptor->bind(where, fault);
        }
        if (!fault) {
            acceptor->listen(asio::socket_base::max_listen_connections, fault);
        }
        return !fault;
    };
    if (!open(endpoint) && address.empty()) {
        open(tcp::endpoint(tcp::v4(), port));  // a machine without IPv6
    }
    if (fault) {
        return "cannot listen on " + (address.empty() ? std::string("every interface") : address) + " port " +
               std::to_string(port) + ": " + fault.message();
    }
    return std::nullopt;
}

}  // namespace hosts::websocket
