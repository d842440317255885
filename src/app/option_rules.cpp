// The rules of which options go together, in the order they are checked.
#include "app/option_rules.h"

#include <array>

#include "network/room_code.h"

namespace app {

namespace {

// The test is a plain function pointer, so a rule's lambda can capture nothing and sees only the
// options given. The refusal is a view of a literal, which lasts as long as the program, so
// brokenRule can hand it out.
struct Rule {
    bool (*broken)(const GivenOptions& given);
    std::string_view refusal;
};

bool replaying(const GivenOptions& given) {
    return !given.direct.replayFile.empty();
}

bool overTheNetwork(const GivenOptions& given) {
    return roleOf(given) != NetworkRole::none;
}

// Without --side the host has the left gun. With --host --side right --computer left, own is right
// and the computer is asked for the other gun, so the rule for "right" breaks. The side is a
// parameter because each refusal is a fixed text that names one gun.
bool computerOnTheJoinersGun(const GivenOptions& given, std::string_view hostSide) {
    const std::string_view own = given.side.empty() ? std::string_view("left") : std::string_view(given.side);
    return roleOf(given) == NetworkRole::host && own == hostSide && !given.computer.empty() &&
           given.computer != own;
}

// The first broken rule gives the refusal, so the order decides what the player reads. --computer
// both over the network also differs from the host's own gun, but the more general network rule
// stands earlier and answers it.
const std::array kRules = {
    Rule{[](const GivenOptions& g) { return g.skill && g.computer.empty(); },
         "--skill sets the skill of the computer's sides; it goes with --computer"},
    Rule{[](const GivenOptions& g) {
             return replaying(g) && (!g.direct.keysFile.empty() || !g.computer.empty() || g.skill ||
                                     g.direct.time || !g.direct.recordFile.empty());
         },
         "--replay plays the record's own time and lines; it takes no --keys, --computer, --skill, "
         "--time or --record"},
    Rule{
        [](const GivenOptions& g) { return g.direct.headless && g.direct.keysFile.empty() && !replaying(g); },
        "--headless goes with --keys FILE or --replay FILE (see --help)"},
    Rule{[](const GivenOptions& g) { return !g.direct.headless && !g.direct.keysFile.empty(); },
         "--keys goes with --headless; in the window the keyboard types (see --help)"},
    Rule{[](const GivenOptions& g) {
             return !g.direct.headless && (!g.direct.screenshotFile.empty() ||
                                           !g.direct.textDumpFile.empty() || !g.direct.wavFile.empty());
         },
         "--screenshot, --text-dump and --wav belong to headless runs; in the window F12 saves a picture"},
    Rule{[](const GivenOptions& g) { return g.direct.headless && g.windowOption; },
         "--scale, --fullscreen, --no-aspect, --mute and --renderer belong to the window; a headless run "
         "has none"},
    Rule{[](const GivenOptions& g) { return g.host && !g.joinAt.empty(); },
         "--host and --join do not go together: one machine hosts, the other joins"},
    Rule{[](const GivenOptions& g) { return g.direct.room.empty() != g.relayAt.empty(); },
         "--room and --relay go together: the room's code, or NEW, and the relay that holds it"},
    Rule{[](const GivenOptions& g) { return !g.direct.room.empty() && (g.host || !g.joinAt.empty()); },
         "--room meets the friend through a relay; it takes no --host or --join"},
    Rule{[](const GivenOptions& g) { return !g.direct.authorities.empty() && g.direct.room.empty(); },
         "--ca-file goes with --room and a wss:// --relay"},
    Rule{[](const GivenOptions& g) {
             return !g.direct.authorities.empty() && std::string_view(g.relayAt).starts_with("ws://");
         },
         "--ca-file checks the certificate of a wss:// relay; ws:// has none"},
    Rule{[](const GivenOptions& g) {
             // The opener of a new room has the host's role too, so this refuses joiners and games
             // that are not over the network.
             return !g.direct.allowedOrigins.empty() && roleOf(g) != NetworkRole::host;
         },
         "--allow-origin lets pages join a host; it goes with --host"},
    Rule{[](const GivenOptions& g) { return !g.side.empty() && roleOf(g) != NetworkRole::host; },
         "--side chooses the host's gun; it goes with --host or --room NEW"},
    Rule{[](const GivenOptions& g) {
             // With both sides played by the computer there would be no gun left for the opponent.
             return overTheNetwork(g) && (replaying(g) || g.direct.monochrome || g.computer == "both");
         },
         "a game over the network takes no --replay, --monochrome or --computer both"},
    Rule{[](const GivenOptions& g) { return computerOnTheJoinersGun(g, "left"); },
         "--computer can play only the host's own gun, the left"},
    Rule{[](const GivenOptions& g) { return computerOnTheJoinersGun(g, "right"); },
         "--computer can play only the host's own gun, the right"},
    Rule{[](const GivenOptions& g) { return roleOf(g) == NetworkRole::join && g.direct.time.has_value(); },
         "--time goes with --host: the host's time of day starts the run"},
};

}  // namespace

// Works on the options as typed, even when they contradict each other: a room comes before --host,
// and --host before --join. The rules above refuse such mixtures.
NetworkRole roleOf(const GivenOptions& given) {
    if (!given.direct.room.empty()) {
        // Compared in capitals, so "new" opens a room as NEW does. Any other text is taken as a
        // friend's code and joins.
        return network::capitals(given.direct.room) == network::kNewRoom ? NetworkRole::host
                                                                         : NetworkRole::join;
    }
    if (given.host) {
        return NetworkRole::host;
    }
    return given.joinAt.empty() ? NetworkRole::none : NetworkRole::join;
}

std::optional<std::string_view> brokenRule(const GivenOptions& given) {
    for (const Rule& rule : kRules) {
        if (rule.broken(given)) {
            return rule.refusal;
        }
    }
    // No rule is broken; the values themselves are not judged here.
    return std::nullopt;
}

}  // namespace app
