// The relay's server: one thread that listens, serves the page's files and seats the players of
// every room, over plain TCP or TLS.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "relay/page_files.h"
#include "relay/relay_options.h"

namespace relay {

class RelayServer {
public:
    // Listens as the options say. None, with the reason in `error`, when the address cannot be
    // listened on or the certificate and key cannot be used.
    static std::unique_ptr<RelayServer> open(const RelayOptions& options, PageFiles page, std::string& error);
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    std::uint16_t port() const;
    bool secure() const;
    // Serves until SIGINT or SIGTERM, then lets every player go.
    void run();

    struct Impl;

private:
    explicit RelayServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace relay
