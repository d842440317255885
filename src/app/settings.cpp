// The window settings a player keeps between runs, as the text of the settings file.
#include "app/settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

namespace app {
namespace {

// Upper end of the range scaleOf accepts, kept in step with the "1 to 16" in the complaint of
// apply and in the comment formatSettings writes.
constexpr int kLargestScale = 16;

// The position of a name here is its index everywhere else: `named`, `changed` and `written` are
// arrays laid out in this order. None of the names is empty, so the empty view nameOf gives for a
// line without a setting is never found among them.
constexpr std::array<std::string_view, 4> kNames{"scale", "fullscreen", "aspect", "mute"};

// Cuts blanks from both ends without copying, so the result points into the caller's text. The
// '\r' counts as a blank, which lets files with "\r\n" line ends parse like others. For " a b\t",
// first is 1 and last is 3, giving the 3 characters "a b".
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Only A to Z are folded, whatever the locale. Sizes are compared first because std::equal walks b
// for the length of a and would run past a shorter b.
bool sameInAnyCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<bool> yesOrNo(std::string_view value) {
    if (sameInAnyCase(value, "yes")) {
        return true;
    }
    if (sameInAnyCase(value, "no")) {
        return false;
    }
    return std::nullopt;
}

// Turns "auto" into 0, the value Settings uses for the largest fitting window. A written "0" is
// refused, so that meaning has a single spelling.
std::optional<int> scaleOf(std::string_view value) {
    if (sameInAnyCase(value, "auto")) {
        return 0;
    }
    int scale = 0;
    const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), scale);
    // from_chars stops at the first character that is no digit, so `end` must reach the end of the
    // value: "3x" reads 3 but is refused. An empty value or a number too large for int sets
    // `fault`.
    if (fault != std::errc() || end != value.data() + value.size() || scale < 1 || scale > kLargestScale) {
        return std::nullopt;
    }
    return scale;
}

// "4:3" has no letters, so a plain comparison is enough there.
std::optional<bool> squareOf(std::string_view value) {
    if (sameInAnyCase(value, "square")) {
        return true;
    }
    if (value == "4:3") {
        return false;
    }
    return std::nullopt;
}

// Sets one of the four settings from its value text; the complaint when the value is not one of its own.
std::string apply(std::string_view name, std::string_view value, Settings& settings) {
    // The name must already be one of kNames: whatever is not scale, fullscreen or mute is taken
    // as aspect in the last branch. A setting is assigned only after its value was accepted, so a
    // complaint leaves `settings` untouched.
    if (name == "scale") {
        const std::optional<int> scale = scaleOf(value);
        if (!scale) {
            return "scale takes auto or 1 to 16";
        }
        settings.scale = *scale;
    } else if (name == "fullscreen" || name == "mute") {
        const std::optional<bool> on = yesOrNo(value);
        if (!on) {
            return std::string(name) + " takes yes or no";
        }
        (name == "mute" ? settings.mute : settings.fullscreen) = *on;
    } else {
        const std::optional<bool> square = squareOf(value);
        if (!square) {
            return "aspect takes 4:3 or square";
        }
        settings.squarePixels = *square;
    }
    return {};
}

// One line of the text, without its line end.
struct Line {
    std::string_view text;
    std::size_t start = 0;  // where it starts in the whole text
};

// Splits at '\n' and leaves any '\r' in the line's text. "a\n\nb" gives lines starting at 0, 2 and
// 3; a final '\n' adds no empty line after it. The views point into `text`, which must outlive
// them.
std::vector<Line> linesOf(std::string_view text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // The last line may have no '\n'; npos is then cut down to the text's size, and the next
        // start lands one past it, which ends the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back({text.substr(start, end - start), start});
        start = end + 1;
    }
    return lines;
}

// The name before the '=' of a setting line; empty for a blank line, a comment or a line without one.
std::string_view nameOf(std::string_view line) {
    // Trimming comes first so that an indented '#' still marks a comment.
    const std::string_view content = trimmed(line);
    const std::size_t equals = content.find('=');
    if (content.empty() || content.front() == '#' || equals == std::string_view::npos) {
        return {};
    }
    return trimmed(content.substr(0, equals));
}

// The reverse of scaleOf, yesOrNo and squareOf: each spelling returned here must be one they
// accept, or a saved file would not read back. Like apply, it relies on being given a name from
// kNames.
std::string valueText(std::string_view name, const Settings& settings) {
    if (name == "scale") {
        return settings.scale == 0 ? std::string("auto") : std::to_string(settings.scale);
    }
    if (name == "aspect") {
        return settings.squarePixels ? "square" : "4:3";
    }
    return (name == "mute" ? settings.mute : settings.fullscreen) ? "yes" : "no";
}

}  // namespace

ParsedSettings parseSettings(std::string_view text) {
    ParsedSettings parsed;
    // Marks settings that already have an accepted value, not those merely mentioned.
    std::array<bool, kNames.size()> named{};
    int lineNumber = 0;
    for (const Line& each : linesOf(text)) {
        // Counted before any line is skipped, so the number in a complaint matches what an editor
        // shows, blank lines and comments included.
        ++lineNumber;
        const std::string_view line = trimmed(each.text);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const auto complain = [&](const std::string& why) {
            parsed.complaints.push_back("line " + std::to_string(lineNumber) + ": " + why);
        };
        if (line.find('=') == std::string_view::npos) {
            complain("not a setting = value line");
            continue;
        }
        const std::string_view name = nameOf(line);
        const auto* const known = std::find(kNames.begin(), kNames.end(), name);
        if (known == kNames.end()) {
            complain("no setting is called " + std::string(name));
            continue;
        }
        bool& seen = named[static_cast<std::size_t>(known - kNames.begin())];
        if (seen) {
            complain(std::string(name) + " is set twice");
            continue;
        }
        // Only the first '=' divides name from value. "mute = yes = no" therefore has the value
        // "yes = no", which yesOrNo refuses.
        const std::string complaint = apply(name, trimmed(line.substr(line.find('=') + 1)), parsed.settings);
        if (!complaint.empty()) {
            complain(complaint);
            continue;
        }
        // Reached only when the value was taken. After "scale = 99" a later "scale = 3" is still
        // used, while after "scale = 2" it is reported as set twice and 2 stays.
        seen = true;
    }
    return parsed;
}

std::string formatSettings(const Settings& settings) {
    std::string text =
        "# The window as the game was left. A command-line option wins over a line here.\n"
        "# scale: auto (the largest that fits the desktop) or 1 to 16 times 320 pixels wide\n";
    text += "scale = " + valueText("scale", settings) + "\n";
    text += "# fullscreen: yes or no\n";
    text += "fullscreen = " + valueText("fullscreen", settings) + "\n";
    text += "# aspect: 4:3 (the monitor's shape) or square (square pixels)\n";
    text += "aspect = " + valueText("aspect", settings) + "\n";
    text += "# mute: yes or no\n";
    text += "mute = " + valueText("mute", settings) + "\n";
    return text;
}

Settings startingSettings(const Settings& saved, const CommandLine& commandLine) {
    Settings settings = saved;
    // Zero means the option was not given, so the saved scale stands.
    if (commandLine.scale != 0) {
        settings.scale = commandLine.scale;
    }
    // The switches can only turn a setting on: with fullscreen saved as yes, no command line
    // handled here opens the window without it.
    settings.fullscreen = settings.fullscreen || commandLine.fullscreen;
    settings.squarePixels = settings.squarePixels || commandLine.noAspect;
    settings.mute = settings.mute || commandLine.mute;
    return settings;
}

SettingsChange changedSettings(const Settings& started, const Settings& ended) {
    SettingsChange change;
    // `into` is an optional and stays empty when both values agree. Fullscreen asked for on the
    // command line and left alone is true in both, so it is not carried into the file.
    const auto keep = [](auto& into, const auto& before, const auto& after) {
        if (after != before) {
            into = after;
        }
    };
    keep(change.scale, started.scale, ended.scale);
    keep(change.fullscreen, started.fullscreen, ended.fullscreen);
    keep(change.squarePixels, started.squarePixels, ended.squarePixels);
    keep(change.mute, started.mute, ended.mute);
    return change;
}

std::string changedSettingsText(std::string_view text, const SettingsChange& change) {
    // The values are spelled from a whole Settings; only the changed names are written.
    const Settings values{.scale = change.scale.value_or(0),
                          .fullscreen = change.fullscreen.value_or(false),
                          .squarePixels = change.squarePixels.value_or(false),
                          .mute = change.mute.value_or(false)};
    // Must follow the order of kNames, as `which` and `i` index both.
    const std::array<bool, kNames.size()> changed{change.scale.has_value(), change.fullscreen.has_value(),
                                                  change.squarePixels.has_value(), change.mute.has_value()};
    std::array<bool, kNames.size()> written{};
    std::string result;
    // Everything before this offset in `text` is already in `result` or has been replaced.
    // Unchanged stretches are copied whole, which keeps them byte for byte.
    std::size_t copiedTo = 0;
    for (const Line& line : linesOf(text)) {
        const auto* const known = std::find(kNames.begin(), kNames.end(), nameOf(line.text));
        const std::size_t which = static_cast<std::size_t>(known - kNames.begin());
        // For an unknown name `which` is one past the arrays, so the test for end() must come
        // first. Later lines naming the same setting are left alone, since parseSettings takes the
        // first good one.
        if (known == kNames.end() || !changed[which] || written[which]) {
            continue;
        }
        written[which] = true;
        result += text.substr(copiedTo, line.start - copiedTo);
        result += std::string(*known) + " = " + valueText(*known, values);
        if (line.text.ends_with('\r')) {
            result += '\r';
        }
        // Stops before the '\n', which goes along with the next copied stretch. In "# a\nscale =
        // 2\r\n" the setting starts at 4 and is 10 long with its '\r', so copying resumes at 14.
        copiedTo = line.start + line.text.size();
    }
    result += text.substr(copiedTo);
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (changed[i] && !written[i]) {
            // Without this, a last line lacking its line end would run together with the added
            // one, as in "mute = noscale = 4".
            if (!result.empty() && !result.ends_with('\n')) {
                result += '\n';
            }
            result += std::string(kNames[i]) + " = " + valueText(kNames[i], values) + "\n";
        }
    }
    return result;
}

}  // namespace app
