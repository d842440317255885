// shellduel-relay: pairs players by room and serves the game's web page.
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "relay/page_files.h"
#include "relay/relay_options.h"
#include "relay/relay_server.h"

namespace {

// Every seated player holds a descriptor: as many as the system lets this program have.
void raiseDescriptorLimit() {
    rlimit limit{};
    // A process may raise its soft limit as far as the hard one without privileges: with 1024 soft
    // and 4096 hard it ends at 4096. Any failure is ignored, and the relay then serves with the
    // limit it already had.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    relay::RelayOptions options;
    // The presence of a status ends the program, not its value: 0 after --help stops here just as
    // 2 does.
    if (const std::optional<int> status = relay::parseRelayOptions(argc, argv, options)) {
        return *status;
    }
    relay::PageFiles page;
    if (!options.pageFolder.empty()) {
        std::string error;
        std::optional<relay::PageFiles> read = relay::PageFiles::read(options.pageFolder, error);
        if (!read) {
            std::fprintf(stderr, "shellduel-relay: %s\n", error.c_str());
            return 1;
        }
        page = std::move(*read);
    }
    raiseDescriptorLimit();
    std::string error;
    const std::unique_ptr<relay::RelayServer> server =
        relay::RelayServer::open(options, std::move(page), error);
    if (!server) {
        std::fprintf(stderr, "shellduel-relay: %s\n", error.c_str());
        return 1;
    }
    const std::string where = options.address.empty() ? std::string("every interface") : options.address;
    // The port comes from the server, not the options: asked for port 0, the system picks one, and
    // only the bound socket knows which.
    std::printf("shellduel-relay: listening on %s port %u, %s; %s\n", where.c_str(),
                static_cast<unsigned>(server->port()),
                server->secure() ? "https and wss (TLS)"
                                 : "plain http and ws (no TLS: pages served over https cannot use it)",
                options.pageFolder.empty() ? "no page served (no --page)" : "serving the page");
    // run() blocks until the relay stops, and stdout to a pipe or file is buffered in full, so
    // without this flush the line could stay unseen all that time.
    std::fflush(stdout);
    server->run();
    return 0;
}
