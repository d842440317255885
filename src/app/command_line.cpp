// The program's options.
#include "app/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <utility>
#include <vector>

#include "app/option_rules.h"
#include "hosts/files/output_file.h"
#include "hosts/websocket/handshake_screen.h"
#include "machine/clock.h"
#include "network/address_text.h"
#include "network/room_code.h"

namespace app {

namespace {

// "N" or "LEFT,RIGHT", each 1..5.
bool parseSkills(const std::string& text, int& left, int& right) {
    const auto skill = [](std::string_view digit, int& value) {
        if (digit.size() != 1 || digit[0] < '1' || digit[0] > '5') {
            return false;
        }
        value = digit[0] - '0';
        return true;
    };
    const std::string_view whole(text);
    const std::size_t comma = whole.find(',');
    if (comma == std::string_view::npos) {
        return skill(whole, left) && skill(whole, right);
    }
    return skill(whole.substr(0, comma), left) && skill(whole.substr(comma + 1), right);
}

int fault(const std::string& message) {
    std::cerr << "shellduel: " << message << '\n';
    return 2;
}

// A file name may not be empty: an empty one would name no file, or the folder the game runs in.
const CLI::Validator kFileName(
    [](const std::string& text) { return text.empty() ? std::string("a file name, not an empty text") : ""; },
    "", "file name");

// Only digits: no sign, blank, point or base prefix.
const CLI::Validator kPlainWholeNumber(
    [](const std::string& text) {
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                         [](char c) { return c >= '0' && c <= '9'; });
        return digits ? std::string() : "not a plain whole number: " + text;
    },
    "", "plain whole number");

// Where a file of the command line is: its device and number when it exists, otherwise the path
// with its links followed. Devices such as /dev/null take any number of roles.
struct FileIdentity {
    std::optional<std::pair<dev_t, ino_t>> node;
    std::filesystem::path path;
    bool device = false;
};

FileIdentity identify(const std::string& name) {
    FileIdentity identity;
    struct stat status {};
    const bool found = name == "-" ? ::fstat(STDIN_FILENO, &status) == 0 : ::stat(name.c_str(), &status) == 0;
    if (found) {
        identity.node = std::pair(status.st_dev, status.st_ino);
        identity.device = S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode);
    } else if (name != "-") {
        identity.path = hosts::files::followLinks(name).lexically_normal();
    }
    return identity;
}

// A message naming the first two roles given the same file, none when every file has one role.
std::optional<std::string> sameFileTwice(const CommandLine& out) {
    const std::array<std::pair<const char*, const std::string*>, 7> roles = {{
        {"--keys", &out.keysFile},
        {"--replay", &out.replayFile},
        {"--log", &out.logFile},
        {"--record", &out.recordFile},
        {"--wav", &out.wavFile},
        {"--text-dump", &out.textDumpFile},
        {"--screenshot", &out.screenshotFile},
    }};
    std::vector<std::pair<const char*, FileIdentity>> seen;
    for (const auto& [option, name] : roles) {
        if (name->empty()) {
            continue;
        }
        FileIdentity identity = identify(*name);
        if (identity.device || (!identity.node && identity.path.empty())) {
            continue;
        }
        for (const auto& [earlier, other] : seen) {
            const bool same = identity.node ? identity.node == other.node : identity.path == other.path;
            if (same) {
                return std::string(earlier) + " and " + option + " name the same file " + *name +
                       "; each needs a file of its own";
            }
        }
        seen.emplace_back(option, std::move(identity));
    }
    return std::nullopt;
}

// Reads the command line into `given`: every option's value as given, with no rule applied and no
// file read. The status to exit with at once after --help, --version or a refusal.
std::optional<int> readOptions(int argc, const char* const* argv, GivenOptions& given) {
    CLI::App options("A cannon duel for two players on one keyboard.", "shellduel");
    options.get_formatter()->column_width(24);
    options.footer(
        "Keys in the window:\n"
        "  F1                    Show these keys over the picture until the next key\n"
        "  F11, Alt+Enter        Fullscreen on and off\n"
        "  F12                   Save the screen as a PNG picture in your pictures folder\n"
        "  Ctrl+M                Sound off and on\n"
        "  Ctrl+Q                End the game, as closing the window does");
    options.set_version_flag("--version", std::string("shellduel ") + SHELLDUEL_VERSION,
                             "Print the name and version of the game");

    options.add_flag("--headless", given.direct.headless,
                     "Run with no window and no sound device, typing --keys");
    options
        .add_option("--keys", given.direct.keysFile,
                    "Lines to type in a headless run, each then Enter; - is standard input")
        ->type_name("FILE")
        ->check(kFileName);
    const CLI::Validator timeOfDay(
        [](const std::string& text) {
            return machine::isTimeOfDay(text) ? std::string() : "not a time of day HH:MM:SS: " + text;
        },
        "", "time of day");
    options
        .add_option("--time", given.direct.time,
                    "Fix the time of day the game reads (it seeds the random numbers)")
        ->type_name("HH:MM:SS")
        ->check(timeOfDay);
    options.add_flag("--monochrome", given.direct.monochrome, "Pretend the machine has a monochrome adapter");
    options.add_option("--screenshot", given.direct.screenshotFile, "Save the final screen as a PNG picture")
        ->type_name("FILE.png")
        ->check(kFileName);
    options
        .add_option("--text-dump", given.direct.textDumpFile,
                    "Save the characters of the final screen as text")
        ->type_name("FILE")
        ->check(kFileName);
    options.add_option("--wav", given.direct.wavFile, "Save everything the speaker played as a WAV file")
        ->type_name("FILE")
        ->check(kFileName);
    options.add_option("--log", given.direct.logFile, "Write the game log to a file")
        ->type_name("FILE")
        ->check(kFileName);
    const CLI::Option* scale = options
                                   .add_option("--scale", given.direct.scale,
                                               "Window size as a whole multiple of the screen, 1 to 16")
                                   ->type_name("N")
                                   ->check(kPlainWholeNumber)
                                   ->check(CLI::Range(1, 16).description(""));
    const CLI::Option* fullscreen = options.add_flag("--fullscreen", given.direct.fullscreen,
                                                     "Start in fullscreen (Alt+Enter or F11 switches)");
    const CLI::Option* noAspect = options.add_flag("--no-aspect", given.direct.noAspect,
                                                   "Show square pixels instead of the 4:3 monitor shape");
    const CLI::Option* mute =
        options.add_flag("--mute", given.direct.mute, "Start with the sound off (Ctrl+M switches)");
    // The choices of an option are shown once, as its type name; the checks add no list of their own.
    const CLI::Option* rendererOption =
        options
            .add_option("--renderer", given.renderer,
                        "plain (default): the game scales the picture itself; accelerated: SDL's "
                        "renderer, usually OpenGL")
            ->type_name("plain|accelerated")
            ->check(CLI::IsMember({"plain", "accelerated"}).description(""));
    options
        .add_option("--computer", given.computer, "The computer plays the left side, the right side or both")
        ->type_name("left|right|both")
        ->check(CLI::IsMember({"left", "right", "both"}).description(""));
    const CLI::Option* skill =
        options
            .add_option("--skill", given.skills,
                        "The computer's skill, 1 (beginner) to 5 (best), or one per side (default 3)")
            ->type_name("N|LEFT,RIGHT");
    options
        .add_option("--record", given.direct.recordFile,
                    "Write a game record: the time of day and every line typed")
        ->type_name("FILE")
        ->check(kFileName);
    options
        .add_option("--replay", given.direct.replayFile,
                    "Play a game record back, at its own pace in the window")
        ->type_name("FILE")
        ->check(kFileName);

    CLI::Option* const hostOption =
        options
            .add_option("--host", given.hostAt,
                        "Wait for one opponent to join over the network; every interface unless an "
                        "address is named (default port " +
                            std::to_string(kDefaultPort) + ")")
            ->type_name("[ADDRESS:]PORT")
            ->expected(0, 1);
    options.add_option("--join", given.joinAt, "Join the game of a host over the network")
        ->type_name("HOST[:PORT]");
    options
        .add_option("--room", given.direct.room,
                    "Meet a friend through a relay: NEW opens a room and tells its code, CODE joins the "
                    "friend's")
        ->type_name("NEW|CODE");
    options
        .add_option("--relay", given.relayAt,
                    "The relay that holds the room: wss:// (the default, port 443) or ws:// (port 80)")
        ->type_name("[wss://|ws://]HOST[:PORT]");
    options
        .add_option("--ca-file", given.direct.authorities,
                    "Trust only these certificate authorities (PEM) for wss://")
        ->type_name("FILE")
        ->check(kFileName);
    options.add_option("--side", given.side, "The host's gun (default left); the opponent plays the other")
        ->type_name("left|right")
        ->check(CLI::IsMember({"left", "right"}).description(""));
    options
        .add_option("--allow-origin", given.direct.allowedOrigins,
                    "A site whose web pages may join this host, besides pages of the host's own name "
                    "and of the browser's own machine (for example http://example.org:8320); may be "
                    "given more than once")
        ->type_name("ORIGIN");
    // For tests: how long a silent opponent is waited for. Hidden from --help, so its value is
    // checked here, where the refusal can name it.
    const CLI::Option* peerTimeoutOption = options.add_option("--peer-timeout", given.peerTimeout)->group("");

    // An option that needs a value, given an empty one as --NAME=, is refused as one given none:
    // the parser would otherwise take the next argument for its value.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--") {
            break;
        }
        if (argument.size() > 3 && argument.starts_with("--") && argument.ends_with('=') &&
            argument.find('=') == argument.size() - 1) {
            const std::string name(argument.substr(0, argument.size() - 1));
            const CLI::Option* option = options.get_option_no_throw(name);
            if (option != nullptr && option->get_items_expected_min() > 0) {
                return fault(name + ": an empty value; it needs one (see --help)");
            }
        }
    }
    try {
        options.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << options.help();
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "shellduel: " << error.what() << " (see --help)\n";
        return 2;
    }
    given.host = hostOption->count() > 0;
    given.skill = skill->count() > 0;
    given.peerTimeoutGiven = peerTimeoutOption->count() > 0;
    given.windowOption =
        scale->count() + fullscreen->count() + noAspect->count() + mute->count() + rendererOption->count() >
        0;
    return std::nullopt;
}

// The values the parser leaves as text: the silence allowed a peer and the computer's skills.
std::optional<std::string> badValue(const GivenOptions& given, CommandLine& out) {
    if (given.peerTimeoutGiven) {
        constexpr int kShortest = 100;
        constexpr int kLongest = 3'600'000;
        const std::string& text = given.peerTimeout;
        const bool digits =
            !text.empty() && text.size() <= 7 && text.find_first_not_of("0123456789") == std::string::npos;
        const int milliseconds = digits ? std::stoi(text) : 0;
        if (milliseconds < kShortest || milliseconds > kLongest) {
            return "--peer-timeout takes " + std::to_string(kShortest) + " to " + std::to_string(kLongest) +
                   " milliseconds: " + text;
        }
        out.peerTimeoutMilliseconds = milliseconds;
    }
    if (given.skill && !parseSkills(given.skills, out.skillLeft, out.skillRight)) {
        return "--skill takes N or LEFT,RIGHT, each 1 to 5: " + given.skills;
    }
    return std::nullopt;
}

// Reads what the options name once they go together: the record to replay, the relay, host or
// joiner's address, the sites allowed to join. A refusal when one cannot be used.
std::optional<std::string> load(const GivenOptions& given, CommandLine& out) {
    out.acceleratedRenderer = given.renderer == "accelerated";
    out.computerLeft = given.computer == "left" || given.computer == "both";
    out.computerRight = given.computer == "right" || given.computer == "both";
    out.hostSide = given.side == "right" ? 2 : 1;
    out.network = roleOf(given);
    if (!out.replayFile.empty()) {
        // Checked to its end before anything is played, where the file can be read twice; it is
        // then read again as it plays.
        auto record = std::make_shared<RecordReader>(out.replayFile);
        if (!record->checkWhole()) {
            return "cannot read the game record " + out.replayFile + ": " + record->error();
        }
        out.time = record->timeOfDay();
        out.replay = std::move(record);
    }
    if (!out.room.empty()) {
        out.room = network::capitals(out.room);
        if (out.room != network::kNewRoom && !network::isRoomCode(out.room)) {
            return "--room takes NEW or a room's code of six letters and digits: " + out.room;
        }
        std::string_view relay = given.relayAt;
        out.relaySecure = !relay.starts_with("ws://");
        if (relay.starts_with("ws://") || relay.starts_with("wss://")) {
            relay.remove_prefix(relay.find("//") + 2);
        }
        out.port = out.relaySecure ? 443 : 80;
        if (!network::parseAddress(relay, false, out.address, out.port) || out.port == 0) {
            return "--relay takes the relay's name or address, and a port as HOST:PORT: " + given.relayAt;
        }
    } else if (given.host) {
        if (!given.hostAt.empty() && !network::parseAddress(given.hostAt, true, out.address, out.port)) {
            return "--host takes a port, or an address and a port as ADDRESS:PORT: " + given.hostAt;
        }
    } else if (!given.joinAt.empty()) {
        if (!network::parseAddress(given.joinAt, false, out.address, out.port)) {
            return "--join takes the host's name or address, and a port as HOST:PORT: " + given.joinAt;
        }
    }
    for (const std::string& origin : out.allowedOrigins) {
        if (!hosts::websocket::wellFormedOrigin(origin)) {
            return "--allow-origin takes a site as http://NAME[:PORT] or https://NAME[:PORT]: " + origin;
        }
    }
    if ((!out.recordFile.empty() || out.network == NetworkRole::host) && !out.time) {
        out.time = machine::Clock().timeOfDay();
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> parseCommandLine(int argc, const char* const* argv, CommandLine& out) {
    GivenOptions given;
    if (const std::optional<int> status = readOptions(argc, argv, given)) {
        return status;
    }
    out = given.direct;
    if (const std::optional<std::string> refusal = badValue(given, out)) {
        return fault(*refusal);
    }
    if (const std::optional<std::string_view> broken = brokenRule(given)) {
        return fault(std::string(*broken));
    }
    if (const std::optional<std::string> clash = sameFileTwice(out)) {
        return fault(*clash);
    }
    if (const std::optional<std::string> refusal = load(given, out)) {
        return fault(*refusal);
    }
    return std::nullopt;
}

}  // namespace app
