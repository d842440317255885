// The relay's command line.
#include "relay/relay_options.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "network/address_text.h"
#include "network/room_code.h"

namespace relay {

namespace {

int fault(const std::string& message) {
    std::cerr << "shellduel-relay: " << message << '\n';
    return 2;
}

}  // namespace

// Most options are bound straight to fields of `out`: one not given keeps the value the caller
// passed in, and after a failure `out` may be partly filled. Checks that involve two options, or a
// value needing conversion, come after the parse.
std::optional<int> parseRelayOptions(int argc, const char* const* argv, RelayOptions& out) {
    CLI::App options(
        "Pairs shellduel players by room over WebSockets, and serves the game's web page.\n"
        "A player opens a room at /room/NEW and is told its six-sign code; the friend joins at\n"
        "/room/CODE (shellduel --room CODE --relay HOST, or the page with ?room=CODE). A player whose\n"
        "connection was lost returns to its seat at /room/CODE/back with the seat's secret.",
        "shellduel-relay");
    options.set_version_flag("--version", std::string(SHELLDUEL_VERSION));
    std::string listenAt;
    // A name without leading dashes makes this a positional argument. It is read into a local
    // string because one text yields two fields, address and port.
    options.add_option("ADDRESS:PORT", listenAt, "Where to listen: a port alone for every interface")
        ->required()
        ->type_name("[ADDRESS:]PORT");
    const CLI::Option* certificate =
        options.add_option("--tls-cert", out.tlsCertificate, "Certificate chain (PEM) for https and wss")
            ->type_name("FILE")
            ->check(CLI::ExistingFile);
    const CLI::Option* key =
        options.add_option("--tls-key", out.tlsKey, "The certificate's private key (PEM)")
            ->type_name("FILE")
            ->check(CLI::ExistingFile);
    options.add_option("--page", out.pageFolder, "Folder of the web page's files to serve")
        ->type_name("FOLDER")
        ->check(CLI::ExistingDirectory);
    options
        .add_option("--allow-origin", out.allowedOrigins,
                    "A site whose pages may use the relay besides its own, as https://NAME[:PORT]")
        ->type_name("ORIGIN");
    // This default is the one that counts: it is copied into `out` even when the option is absent,
    // overwriting the ten minutes set in RelayOptions. A change must be made here, there and in
    // the help text.
    int expirySeconds = 600;
    options.add_option("--room-expiry", expirySeconds, "Seconds a room waits for the friend (default 600)")
        ->type_name("SECONDS")
        ->check(CLI::Range(1, 86400));
    int rejoinSeconds = 120;
    options
        .add_option("--rejoin-time", rejoinSeconds,
                    "Seconds the seat of a player whose connection was lost waits for its return, the "
                    "room kept meanwhile (default 120)")
        ->type_name("SECONDS")
        ->check(CLI::Range(1, 86400));
    // This also sets the cap on connections, two a room plus 1024 spare: the default 10000 rooms
    // allow 21024.
    options.add_option("--max-rooms", out.mostRooms, "Rooms open at once (default 10000)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000000));
    options
        .add_option("--max-per-address", out.addresses.connections,
                    "Connections open at once from one address (default 16)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000000));
    // The 6 s in the help text is AddressLimits::missRefill, which no option changes; the two must
    // be kept equal by hand.
    options
        .add_option("--max-code-misses", out.addresses.missedCodes,
                    "Codes of no open room one address may try before it must wait (default 10; one "
                    "more every 6 s)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000000));
    options
        .add_option("--code-signs", out.codeSigns,
                    "The signs the codes of this relay's rooms begin with, for a load balancer that "
                    "routes by them (default any)")
        ->type_name("SIGNS");
    try {
        options.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 reports --help and --version by throwing as well, with exit code 0; exit() then
        // prints the text they ask for.
        if (error.get_exit_code() == 0) {
            options.exit(error);
            return 0;
        }
        return fault(error.what());
    }
    // The server turns TLS on by the certificate alone, so a lone key would be ignored without a
    // word, and a lone certificate would fail later on an empty key path.
    if (certificate->count() != key->count()) {
        return fault("--tls-cert and --tls-key go together");
    }
    if (!network::parseAddress(listenAt, true, out.address, out.port)) {
        return fault(
            "where to listen is a port (0: one the system picks), or an address and a port as "
            "ADDRESS:PORT: " +
            listenAt);
    }
    out.roomExpiry = std::chrono::seconds(expirySeconds);
    out.rejoinTime = std::chrono::seconds(rejoinSeconds);
    // The server puts the code in a request's path through the same capitals(), so the signs must
    // take that form before they are checked and used. No signs at all pass the check, and then
    // codes may begin with any.
    out.codeSigns = network::capitals(out.codeSigns);
    if (out.codeSigns.find_first_not_of(network::kCodeSigns) != std::string::npos) {
        return fault("--code-signs takes signs of room codes, " + std::string(network::kCodeSigns) + ": " +
                     out.codeSigns);
    }
    return std::nullopt;
}

}  // namespace relay
