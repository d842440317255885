// The program's options.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_record.h"

namespace app {

enum class NetworkRole { none, host, join };

inline constexpr std::uint16_t kDefaultPort = 7650;

struct CommandLine {
    // Backend.
    bool headless = false;
    std::string keysFile;  // headless: the keys to type, one line per entry; "-" is standard input
    // The emulated machine.
    std::optional<std::string> time;  // fixed time of day "HH:MM:SS"
    bool monochrome = false;
    // What a run leaves behind.
    std::string screenshotFile;  // PNG of the final screen
    std::string textDumpFile;    // characters of the final text grid
    std::string wavFile;         // everything the speaker played
    std::string logFile;         // the game log
    // The window.
    int scale = 0;  // 0: the largest that fits
    bool fullscreen = false;
    bool noAspect = false;
    bool mute = false;
    bool acceleratedRenderer = false;  // SDL's renderer instead of the game's own scaling
    // Computer sides and recorded games.
    bool computerLeft = false;
    bool computerRight = false;
    int skillLeft = 3;  // 1..5
    int skillRight = 3;
    std::string recordFile;                // the game record to write
    std::string replayFile;                // the game record to play back
    std::shared_ptr<RecordReader> replay;  // opened and checked while the options are parsed
    // Two machines, one battle.
    NetworkRole network = NetworkRole::none;
    std::string address;  // host: the address to listen on, empty for every interface; join: the host
    std::uint16_t port = kDefaultPort;
    // Through a relay (address and port are then the relay's): "NEW" opens a room, whose player
    // hosts, or the code of the room to join.
    std::string room;
    bool relaySecure = true;              // wss://
    std::string authorities;              // the only certificate authorities trusted for wss://, when named
    int hostSide = 1;                     // the host's gun: 1 (left) or 2 (right)
    int peerTimeoutMilliseconds = 15000;  // a peer silent this long is taken for gone
    std::vector<std::string> allowedOrigins;  // host: other sites whose pages may join
};

// Parses argv into `out`. Returns the status to exit with at once (0 after --help, 2 after an
// unknown option or a bad value, with a one-line message), or none to go on and play. A record to
// replay is read and checked here, and its time of day becomes the run's; a run that is recorded
// reads the time of day here, once, for the record and the game alike.
std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& out);

}  // namespace app
