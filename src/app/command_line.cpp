// The program's options.
#include "app/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "app/option_help.h"
#include "app/option_rules.h"
#include "app/option_table.h"
#include "hosts/files/output_file.h"
#include "hosts/websocket/handshake_screen.h"
#include "machine/clock.h"
#include "network/address_text.h"
#include "network/room_code.h"

namespace app {

namespace {

// "N" or "LEFT,RIGHT", each 1..5.
bool parseSkills(const std::string& text, int& left, int& right) {
    // Takes exactly one character from 1 to 5 and leaves the value untouched otherwise, so "0",
    // "12" and an empty half are all refused.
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
        // One digit serves both sides: "4" gives 4 and 4.
        return skill(whole, left) && skill(whole, right);
    }
    // Only the first comma splits: "2,5" gives 2 and 5, while "2,3,4" leaves "3,4" for the right
    // side and is refused. The left skill may already be written when the right one fails, so the
    // results count only when this returns true.
    return skill(whole.substr(0, comma), left) && skill(whole.substr(comma + 1), right);
}

int fault(const std::string& message) {
    std::fprintf(stderr, "shellduel: %s\n", message.c_str());
    return 2;
}

// Where a file of the command line is: its device and number when it exists, otherwise the path
// with its links followed. Devices such as /dev/null take any number of roles.
struct FileIdentity {
    // Set only for a file that exists; path is filled only for one that does not, so two
    // identities are compared by one or the other.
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
        // The file does not exist yet, so its spelling has to identify it; normalising makes
        // "out/./a.wav" and "out/a.wav" compare equal.
        identity.path = hosts::files::followLinks(name).lexically_normal();
    }
    return identity;
}

// A message naming the first two roles given the same file, none when every file has one role.
std::optional<std::string> sameFileTwice(const CommandLine& out) {
    // The order here decides which option a clash message names first.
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
        // Devices may be shared, and an identity with neither node nor path has nothing to
        // compare. Skipping the latter also means that an identity without a node always has a
        // path in the comparison below.
        if (identity.device || (!identity.node && identity.path.empty())) {
            continue;
        }
        for (const auto& [earlier, other] : seen) {
            // Device and inode match even through hard or symbolic links. An existing file never
            // equals a missing one: the node of one is unset, and the path of the other is empty
            // while this one's is not.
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

// One argument read: how many arguments it took, and its fault if it cannot be read.
struct ArgumentRead {
    int taken = 1;
    std::optional<std::string> fault;
};

// Reads the option that argv[at] names, with its value if it takes one, into `given`. `seen` is
// the options read so far, for those given only once.
ArgumentRead readOption(const OptionEntry& option, int argc, const char* const* argv, int at,
                        std::vector<const OptionEntry*>& seen, GivenOptions& given) {
    const std::string_view argument(argv[at]);
    const std::string name(option.name);
    const std::size_t equals = argument.find('=');
    const std::optional<std::string_view> attached =
        equals == std::string_view::npos ? std::nullopt : std::optional(argument.substr(equals + 1));
    const bool hasNext = at + 1 < argc;
    ArgumentRead read;
    std::string_view value;
    switch (option.kind) {
        case OptionKind::flag:
        case OptionKind::help:
        case OptionKind::version:
            // Deliberate: a flag takes no value but the empty one the page hands it, so that
            // --mute=no is refused instead of muting or not by a guess at the word.
            if (attached && !attached->empty()) {
                read.fault = name + ": it takes no value: " + std::string(*attached);
            }
            break;
        case OptionKind::value:
        case OptionKind::repeated:
            // The next argument is the value whatever it is, such as - for standard input.
            if (attached) {
                value = *attached;
            } else if (hasNext) {
                value = argv[at + 1];
                read.taken = 2;
            }
            if (!attached && !hasNext) {
                read.fault = name + ": no value; it needs one";
            } else if (value.empty() && attached) {
                read.fault = name + ": an empty value; it needs one";
            }
            break;
        case OptionKind::optionalValue:
            // Deliberate: the next argument is the value only when it does not start with -, so
            // that --host -5 is refused instead of listening on a host named "-5".
            if (attached) {
                value = *attached;
            } else if (hasNext && !std::string_view(argv[at + 1]).starts_with('-')) {
                value = argv[at + 1];
                read.taken = 2;
            }
            break;
    }
    const bool once = option.kind == OptionKind::value || option.kind == OptionKind::optionalValue;
    if (!read.fault && once && std::find(seen.begin(), seen.end(), &option) != seen.end()) {
        read.fault = name + ": given twice; it takes one value";
    }
    seen.push_back(&option);
    if (!read.fault) {
        if (const std::optional<std::string> refusal = valueRefusal(option, value)) {
            read.fault = name + ": " + *refusal;
        } else if (option.fill != nullptr) {
            option.fill(given, value);
        }
    }
    return read;
}

// What an argument that is neither an option nor an option's value is refused with.
std::string strayArgument(std::string_view argument) {
    const std::string shown = argument.empty() ? std::string("an empty argument") : std::string(argument);
    return shown + ": the game takes no arguments besides its options and their values";
}

// Reads the command line into `given`: every option's value as given, with no rule applied and no
// file read. The status to exit with at once after --help, --version or a refusal. --version wins
// over anything else given, and --help over anything but --version; otherwise the first argument
// that cannot be read is refused.
std::optional<int> readOptions(int argc, const char* const* argv, GivenOptions& given) {
    std::optional<std::string> fault;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    std::vector<const OptionEntry*> seen;
    for (int at = 1; at < argc;) {
        const std::string_view argument(argv[at]);
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            ++at;
            continue;
        }
        ArgumentRead read;
        const std::string_view name = argument.substr(0, argument.find('='));
        const OptionEntry* option = optionsEnded || !argument.starts_with('-') ? nullptr : findOption(name);
        if (option != nullptr) {
            read = readOption(*option, argc, argv, at, seen, given);
            help = help || (option->kind == OptionKind::help && !read.fault);
            version = version || (option->kind == OptionKind::version && !read.fault);
        } else if (optionsEnded || !argument.starts_with('-') || argument == "-") {
            read.fault = strayArgument(argument);
        } else {
            read.fault = std::string(name) + ": no such option";
        }
        if (!fault) {
            fault = read.fault;
        }
        at += read.taken;
    }
    if (version) {
        std::printf("shellduel %s\n", SHELLDUEL_VERSION);
        return 0;
    }
    if (help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (fault) {
        std::fprintf(stderr, "shellduel: %s (see --help)\n", fault->c_str());
        return 2;
    }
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
