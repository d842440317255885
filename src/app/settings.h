// The window settings a player keeps between runs, as the text of the settings file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace app {

struct Settings {
    int scale = 0;  // 1..16, or 0 for the largest window that fits the desktop
    bool fullscreen = false;
    bool squarePixels = false;
    bool mute = false;
    friend bool operator==(const Settings&, const Settings&) = default;
};

struct ParsedSettings {
    Settings settings;
    // "line N: why" for each line that could not be used, in the order of the text.
    std::vector<std::string> complaints;
};

// Lines "name = value" for scale (auto or 1 to 16), fullscreen and mute (yes or no) and aspect
// (4:3 or square), the values in any case; blank lines and lines starting with # are skipped, a
// setting not named keeps its default. A line that cannot be used is skipped with a complaint and
// spoils nothing else: its setting keeps its default, or the value of an earlier line naming it.
ParsedSettings parseSettings(std::string_view text);

// The text parseSettings reads back to the same settings, with a comment on each line's values.
std::string formatSettings(const Settings& settings);

// The settings a window opens with: the saved ones, with every option of the command line instead.
Settings startingSettings(const Settings& saved, const CommandLine& commandLine);

// The settings the player changed in the window (those that ended unlike they started), each as it
// ended. Options of the command line that were left alone are no change.
struct SettingsChange {
    std::optional<int> scale = std::nullopt;
    std::optional<bool> fullscreen = std::nullopt;
    std::optional<bool> squarePixels = std::nullopt;
    std::optional<bool> mute = std::nullopt;
    bool any() const { return scale || fullscreen || squarePixels || mute; }
    friend bool operator==(const SettingsChange&, const SettingsChange&) = default;
};
SettingsChange changedSettings(const Settings& started, const Settings& ended);

// The settings file's text with the change made: the first line naming each changed setting is
// rewritten, or, where none names it, a line is added at the end. Every other line stays exactly as
// it was, so another window's change saved meanwhile, a comment or an edit of the player's is kept.
std::string changedSettingsText(std::string_view text, const SettingsChange& change);

}  // namespace app
