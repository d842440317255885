// The window settings a player keeps between runs, as the text of the settings file.
#include "app/settings.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace app {
namespace {

// Turns the settings text into a Settings value and back, and works out which settings a run opens
// with and which it leaves behind. parseSettings cuts the text into lines, checks each name, and
// hands the value to apply, which picks the converter for that setting. The first fault ends the
// parse, so a half-filled Settings never reaches the caller. startingSettings belongs before a run
// and keptSettings after it, since the second compares the result of the first with the state at
// the end. Everything passes through arguments and results; no state is shared.
constexpr int kLargestScale = 16;

// The result is a view into the caller's text, so it lives only as long as that text. The carriage
// return is in the set so that files with CRLF line ends parse too: "mute = yes\r" loses its last
// character. Text of blanks alone gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<bool> yesOrNo(std::string_view value) {
    if (value == "yes") {
        return true;
    }
    if (value == "no") {
        return false;
    }
    return std::nullopt;
}

// Zero stands for auto inside the program, but the text "0" is refused, so only the word gives it.
std::optional<int> scaleOf(std::string_view value) {
    if (value == "auto") {
        return 0;
    }
    int scale = 0;
    const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), scale);
    // The number must use up the whole value: for "3x" from_chars reads 3 and stops at the x, so
    // the end test refuses it. A number too large for an int comes back as a fault.
    if (fault != std::errc() || end != value.data() + value.size() || scale < 1 || scale > kLargestScale) {
        return std::nullopt;
    }
    return scale;
}

std::optional<bool> squareOf(std::string_view value) {
    if (value == "square") {
        return true;
    }
    if (value == "4:3") {
        return false;
    }
    return std::nullopt;
}

// Sets one of the four settings from its value text; the complaint when the value is not one of its own.
std::string apply(std::string_view name, std::string_view value, Settings& settings) {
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
        // Only "aspect" gets here, because parseSettings refuses unknown names first. A name added
        // to its list needs a branch of its own above.
        const std::optional<bool> square = squareOf(value);
        if (!square) {
            return "aspect takes 4:3 or square";
        }
        settings.squarePixels = *square;
    }
    return {};
}

}  // namespace

std::optional<Settings> parseSettings(std::string_view text, std::string& error) {
    Settings settings;
    // Runs parallel to names: the flag at an index belongs to the name at that index, so both
    // arrays must keep the same length.
    std::array<bool, 4> named{};
    const std::array<std::string_view, 4> names{"scale", "fullscreen", "aspect", "mute"};
    int lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so the number in a complaint matches
        // the line in an editor.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline leaves an empty view, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const auto complain = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        // Only the first equals sign divides the line; a later one stays in the value and makes it
        // invalid.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return complain("not a setting = value line");
        }
        const std::string_view name = trimmed(line.substr(0, equals));
        const auto* const known = std::find(names.begin(), names.end(), name);
        if (known == names.end()) {
            return complain("no setting is called " + std::string(name));
        }
        bool& seen = named[static_cast<std::size_t>(known - names.begin())];
        if (seen) {
            return complain(std::string(name) + " is set twice");
        }
        seen = true;
        const std::string complaint = apply(name, trimmed(line.substr(equals + 1)), settings);
        if (!complaint.empty()) {
            return complain(complaint);
        }
    }
    return settings;
}

// Each value is written in the words the parser takes, so scale 0 becomes "auto". The explanations
// start with # and are skipped on reading.
std::string formatSettings(const Settings& settings) {
    const auto yes = [](bool on) { return on ? "yes" : "no"; };
    std::string text =
        "# The window as the game was left. A command-line option wins over a line here.\n"
        "# scale: auto (the largest that fits the desktop) or 1 to 16 times 320 pixels wide\n";
    text += "scale = " + (settings.scale == 0 ? std::string("auto") : std::to_string(settings.scale)) + "\n";
    text += "# fullscreen: yes or no\n";
    text += std::string("fullscreen = ") + yes(settings.fullscreen) + "\n";
    text += "# aspect: 4:3 (the monitor's shape) or square (square pixels)\n";
    text += std::string("aspect = ") + (settings.squarePixels ? "square" : "4:3") + "\n";
    text += "# mute: yes or no\n";
    text += std::string("mute = ") + yes(settings.mute) + "\n";
    return text;
}

Settings startingSettings(const Settings& saved, const CommandLine& commandLine) {
    Settings settings = saved;
    if (commandLine.scale != 0) {
        settings.scale = commandLine.scale;
    }
    // The switches are joined with "or": an option can turn a setting on, while a saved yes holds
    // without it.
    settings.fullscreen = settings.fullscreen || commandLine.fullscreen;
    settings.squarePixels = settings.squarePixels || commandLine.noAspect;
    settings.mute = settings.mute || commandLine.mute;
    return settings;
}

// With a saved scale of 2 and an option of 4, the run starts at 4. If it also ends at 4, the saved
// 2 stays; if the player leaves it at 3, 3 is kept.
Settings keptSettings(const Settings& saved, const Settings& started, const Settings& ended) {
    Settings kept = saved;
    const auto keep = [](auto& into, const auto& before, const auto& after) {
        if (after != before) {
            into = after;
        }
    };
    keep(kept.scale, started.scale, ended.scale);
    keep(kept.fullscreen, started.fullscreen, ended.fullscreen);
    keep(kept.squarePixels, started.squarePixels, ended.squarePixels);
    keep(kept.mute, started.mute, ended.mute);
    return kept;
}

}  // namespace app
