// The window settings a player keeps between runs, as the text of the settings file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/command_line.h"

namespace app {

struct Settings {
    int scale = 0;  // 1..16, or 0 for the largest window that fits the desktop
    bool fullscreen = false;
    bool squarePixels = false;
    bool mute = false;
    friend bool operator==(const Settings&, const Settings&) = default;
};

// Lines "name = value" for scale (auto or 1 to 16), fullscreen and mute (yes or no) and aspect
// (4:3 or square); blank lines and lines starting with # are skipped, a setting not named keeps its
// default. Anything else spoils the whole text: then none, and `error` says which line and why.
std::optional<Settings> parseSettings(std::string_view text, std::string& error);

// The text parseSettings reads back to the same settings, with a comment on each line's values.
std::string formatSettings(const Settings& settings);

// The settings a window opens with: the saved ones, with every option of the command line instead.
Settings startingSettings(const Settings& saved, const CommandLine& commandLine);

// The settings to keep after a run: the saved ones, with each setting the player changed in the
// window (where it ended unlike it started) as it ended. Options of the command line that were
// left alone stay out of the file.
Settings keptSettings(const Settings& saved, const Settings& started, const Settings& ended);

}  // namespace app
