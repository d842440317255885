// The options the program takes: each one's name, what it takes, its line in --help and its check.
#include "app/option_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "machine/clock.h"

namespace app {

namespace {

// Used by the check and its refusal; the help text of --scale writes the 16 out by hand and has to
// change with it.
constexpr int kLargestScale = 16;

// An empty text has no digits and fails too, so a caller need not test for it.
bool onlyDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The window's size as a multiple of the screen: only digits (no sign, blank, point or base
// prefix), 1 to 16; none otherwise.
std::optional<int> scaleOf(std::string_view text) {
    // from_chars alone would read a minus sign, and would take the 4 out of "4x" without an error,
    // so onlyDigits goes first. A number too large for an int comes back as an error and is
    // refused like 0 or 17.
    int value = 0;
    if (!onlyDigits(text) ||
        std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc() || value < 1 ||
        value > kLargestScale) {
        return std::nullopt;
    }
    return value;
}

// The words of a type name such as "left|right|both".
std::vector<std::string_view> choicesOf(std::string_view typeName) {
    // The pieces are views into the type name and hold only as long as its text does.
    std::vector<std::string_view> choices;
    // For "left|right" the first bar is at 4 and gives "left"; the next search starts at 5, finds
    // none and takes the end, 10, which gives "right". The start is then 11, past the end, and the
    // loop stops. An empty type name gives one empty choice.
    for (std::size_t start = 0; start <= typeName.size();) {
        const std::size_t bar = std::min(typeName.find('|', start), typeName.size());
        choices.push_back(typeName.substr(start, bar - start));
        start = bar + 1;
    }
    return choices;
}

// "left, right or both".
std::string choiceList(const std::vector<std::string_view>& choices) {
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) {
            // The last word is joined with "or", those before it with commas; two choices give
            // "plain or accelerated".
            list += i + 1 == choices.size() ? " or " : ", ";
        }
        list += choices[i];
    }
    return list;
}

// The one table behind --help, the search by name and the check of values. It is built on the
// first call, since the text for --host has the default port put in at run time. The size is
// written out: with fewer entries than 27 the rest would be filled with nameless ones, and with
// more it would not compile. A new option therefore needs the number raised.
const std::array<OptionEntry, 27>& entries() {
    static const std::string hostDescription =
        "Wait for one opponent to join over the network; every interface unless an address is named "
        "(default port " +
        std::to_string(kDefaultPort) + ")";
    static const std::array<OptionEntry, 27> table = {{
        {.name = "--help",
         .kind = OptionKind::help,
         .description = "Print this help message and exit",
         .shortName = "-h"},
        {.name = "--version",
         .kind = OptionKind::version,
         .description = "Print the name and version of the game"},
        {.name = "--headless",
         .kind = OptionKind::flag,
         .description = "Run with no window and no sound device, typing --keys",
         .fill = [](GivenOptions& g, std::string_view) { g.direct.headless = true; }},
        {.name = "--keys",
         .kind = OptionKind::value,
         .typeName = "FILE",
         .description = "Lines to type in a headless run, each then Enter; - is standard input",
         .check = ValueCheck::fileName,
         .fill = [](GivenOptions& g, std::string_view v) { g.direct.keysFile = v; }},
        {.name = "--time",
         .kind = OptionKind::value,
         .typeName = "HH:MM:SS",
         .description = "Fix the time of day the game reads (it seeds the random numbers)",
         .check = ValueCheck::timeOfDay,
         .fill = [](GivenOptions& g, std::string_view v) { g.direct.time = std::string(v); }},
        {.name = "--monochrome",
         .kind = OptionKind::flag,
         .description = "Pretend the machine has a monochrome adapter",
         .fill = [](GivenOptions& g, std::string_view) { g.direct.monochrome = true; }},
        {.name = "--screenshot",
         .kind = OptionKind::value,
         .typeName = "FILE.png",
         .description = "Save the final screen as a PNG picture",
         .check = ValueCheck::fileName,
         .fill = [](GivenOptions& g, std::string_view v) { g.direct.screenshotFile = v; }},
        {.name = "--text-dump",
         .kind = OptionKind::value,
         .typeName = "FILE",
         .description = "Save the characters of the final screen as text",
         .check = ValueCheck::fileName,
         .fill = [](GivenOptions& g, std::string_view v) { g.direct.textDumpFile = v; }},
        {.name = "--wav",
         .kind = OptionKind::value,
         .typeName = "FILE",
         .description = "Save everything the speaker played as a WAV file",
         .check = ValueCheck::fileName,
         .fill = [](GivenOptions& g, std::string_view v) { g.direct.wavFile = v; }},
        {.name = "--log",
         .kind = OptionKind::value,
         .typeName = "FILE",
         .description = "Write the game log to a file",
         .check = ValueCheck::fileName,
         .fill = [](GivenOptions& g, std::string_view v) { g.direct.logFile = v; }},
        {.name = "--scale",
         .kind = OptionKind::value,
         .typeName = "N",
         .description = "Window size as a whole multiple of the screen, 1 to 16",
         .check = ValueCheck::scale,
         .fill =
             [](GivenOptions& g, std::string_view v) {
                 // valueRefusal makes the same test through scaleOf, so the 0 comes up only for a
                 // text that check refuses.
                 g.direct.scale = scaleOf(v).value_or(0);
                 // Noted apart from the value, so that the rule against window options in a
                 // headless run sees that the option was given, whatever it was set to.
                 g.windowOption = true;
             }},
        {.name = "--fullscreen",
         .kind = OptionKind::flag,
         .description = "Start in fullscreen (Alt+Enter or F11 switches)",
         .fill =
             [](GivenOptions& g, std::string_view) {
                 g.direct.fullscreen = true;
                 g.windowOption = true;
             }},
        {.name = "--no-aspect",
         .kind = OptionKind::flag,
         .description = "Show square pixels instead of the 4:3 monitor shape",
         .fill =
             [](GivenOptions& g, std::string_view) {
                 g.direct.noAspect = true;
                 g.windowOption = true;
             }},
        {.name = "--mute",
         .kind = OptionKind::flag,
         .description = "Start with the sound off (Ctrl+M switches)",
         .fill =
             [](GivenOptions& g, std::string_view) {
                 g.direct.mute = true;
                 g.windowOption = true;
             }},
        {.name = "--renderer",
         .kind = OptionKind::value,
         .typeName = "plain|accelerated",
         .description = "plain (default): the game scales the picture itself; accelerated: SDL's renderer, "
                        "usually OpenGL",
         .check = ValueCheck::choice,
         .fill =
             [](GivenOptions& g, std::string_view v) {
                 // The text is kept as typed. The choice check compares it with the words of the
                 // type name above, so a new renderer has to be added there to be accepted.
                 g.renderer = v;
                 g.windowOption = true;
             }},
        {.name = "--computer",
         .kind = OptionKind::value,
         .typeName = "left|right|both",
         .description = "The computer plays the left side, the right side or both",
         .check = ValueCheck::choice,
         .fill = [](GivenOptions& g, std::string_view v) { g.computer = v; }},
        {.name = "--skill",
         .kind = OptionKind::value,
         .typeName = "N|LEFT,RIGHT",
         .description = "The computer's skill, 1 (beginner) to 5 (best), or one per side (default 3)",
         .fill =
             [](GivenOptions& g, std::string_view v) {
                 // No check is named here, so the bar in this type name is only shown in the help
                 // and is not split into choices. The value is judged later, with the other
                 // options read.
                 g.skills = v;
                 // Tells that --skill was given even when its text is empty; the rule that ties it
                 // to --computer asks for this flag.
                 g.skill = true;
             }},
        {.name = "--record",
         .kind = OptionKind::value,
         .typeName = "FILE",
         .description = "Write a game record: the time of day and every line typed",
         .check = ValueCheck::fileName,
         .fill = [](GivenOptions& g, std::string_view v) { g.direct.recordFile = v; }},
        {.name = "--replay",
         .kind = OptionKind::value,
         .typeName = "FILE",
         .description = "Play a game record back, at its own pace in the window",
         .check = ValueCheck::fileName,
         .fill = [](GivenOptions& g, std::string_view v) { g.direct.replayFile = v; }},
        {.name = "--host",
         .kind = OptionKind::optionalValue,
         .typeName = "[ADDRESS:]PORT",
         .description = hostDescription,
         .fill =
             [](GivenOptions& g, std::string_view v) {
                 // The value is optional and may be empty, so the flag beside it, and not this
                 // text, is what roleOf goes by.
                 g.hostAt = v;
                 g.host = true;
             }},
        {.name = "--join",
         .kind = OptionKind::value,
         .typeName = "HOST[:PORT]",
         .description = "Join the game of a host over the network",
         .fill = [](GivenOptions& g, std::string_view v) { g.joinAt = v; }},
        {.name = "--room",
         .kind = OptionKind::value,
         .typeName = "NEW|CODE",
         .description = "Meet a friend through a relay: NEW opens a room and tells its code, CODE joins the "
                        "friend's",
         .fill = [](GivenOptions& g, std::string_view v) { g.direct.room = v; }},
        {.name = "--relay",
         .kind = OptionKind::value,
         .typeName = "[wss://|ws://]HOST[:PORT]",
         .description = "The relay that holds the room: wss:// (the default, port 443) or ws:// (port 80)",
         .fill = [](GivenOptions& g, std::string_view v) { g.relayAt = v; }},
        {.name = "--ca-file",
         .kind = OptionKind::value,
         .typeName = "FILE",
         .description = "Trust only these certificate authorities (PEM) for wss://",
         .check = ValueCheck::fileName,
         .fill = [](GivenOptions& g, std::string_view v) { g.direct.authorities = v; }},
        {.name = "--side",
         .kind = OptionKind::value,
         .typeName = "left|right",
         .description = "The host's gun (default left); the opponent plays the other",
         .check = ValueCheck::choice,
         .fill = [](GivenOptions& g, std::string_view v) { g.side = v; }},
        {.name = "--allow-origin",
         .kind = OptionKind::repeated,
         .typeName = "ORIGIN",
         .description = "A site whose web pages may join this host, besides pages of the host's own name and "
                        "of the browser's own machine (for example http://example.org:8320); may be given "
                        "more than once",
         .fill = [](GivenOptions& g, std::string_view v) { g.direct.allowedOrigins.emplace_back(v); }},
        // For tests: how long a silent opponent is waited for. Left out of --help; its value is
        // checked with the computer's skill, once every option is read.
        {.name = "--peer-timeout",
         .kind = OptionKind::value,
         .fill =
             [](GivenOptions& g, std::string_view v) {
                 g.peerTimeout = v;
                 // Set apart from the text, so that an empty value still counts as given and can
                 // be told from no option at all.
                 g.peerTimeoutGiven = true;
             }},
    }};
    return table;
}

}  // namespace

// The span looks into a table that is never rebuilt, so it may be kept for the whole run.
std::span<const OptionEntry> optionTable() {
    return entries();
}

// Deliberate: names are matched whole, so a word after one dash is no bundle of one-letter
// options: -headless is no such option, not -h asking for the help.
const OptionEntry* findOption(std::string_view name) {
    // A plain search in table order, against the long name and the short one. A shortened name
    // finds nothing: --head is not taken for --headless.
    for (const OptionEntry& option : entries()) {
        // Most options have no short name. Without the test for that, an empty name would match
        // the first of them.
        if (option.name == name || (!option.shortName.empty() && option.shortName == name)) {
            return &option;
        }
    }
    // Null tells the caller that no option has this name; a pointer that is found goes into the
    // static table and stays good.
    return nullptr;
}

// Gives none when the value may be used, otherwise a phrase that says what is wrong, mostly with
// the value at its end. It changes nothing, so it can be asked before the option's fill stores the
// value.
std::optional<std::string> valueRefusal(const OptionEntry& option, std::string_view value) {
    const std::string text(value);
    switch (option.check) {
        case ValueCheck::none:
            // Either the option takes any text here, or, as with --skill and --peer-timeout, its
            // value is checked after all the options are read.
            return std::nullopt;
        case ValueCheck::fileName:
            // An empty name would name no file, or the folder the game runs in.
            if (value.empty()) {
                return "a file name, not an empty text";
            }
            return std::nullopt;
        case ValueCheck::scale:
            // Two tests give two reasons: "4x" is not a plain whole number, while "17" is one and
            // is told "not from 1 to 16: 17". Digits too many for an int also get the second
            // answer.
            if (!onlyDigits(value)) {
                return "not a plain whole number: " + text;
            }
            if (!scaleOf(value)) {
                return "not from 1 to " + std::to_string(kLargestScale) + ": " + text;
            }
            return std::nullopt;
        case ValueCheck::timeOfDay:
            // The test comes from the machine's clock header, whose Clock is what a time of day is
            // handed to in the end.
            if (!machine::isTimeOfDay(text)) {
                return "not a time of day HH:MM:SS: " + text;
            }
            return std::nullopt;
        case ValueCheck::choice: {
            // The words come from the type name that --help prints, so the help, the check and the
            // refusal cannot drift apart. For --side, "top" gives "not left or right: top".
            const std::vector<std::string_view> choices = choicesOf(option.typeName);
            // The match is exact and minds capitals: "Left" is refused where "left" is taken.
            if (std::find(choices.begin(), choices.end(), value) == choices.end()) {
                return "not " + choiceList(choices) + ": " + text;
            }
            return std::nullopt;
        }
    }
    // The cases above all return by themselves; a kind of check added without a case of its own
    // would end here and accept every value.
    return std::nullopt;
}

}  // namespace app
