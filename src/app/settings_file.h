// Where the settings file and the player's pictures folder are, and reading and writing the file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/settings.h"

namespace app {

// The folder that holds the player's own configuration: $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config; none without a home either. Either argument may be null (not set).
std::optional<std::filesystem::path> configFolder(const char* xdgConfigHome, const char* home);

// shellduel/settings.conf in the configuration folder.
std::filesystem::path settingsFile(const std::filesystem::path& configFolder);

struct LoadedSettings {
    Settings settings;      // the file's, or the defaults when there is none or it cannot be read
    std::string complaint;  // one line when the file is there but cannot be read or has bad lines
};

// A missing file is no complaint: it gives the defaults. A bad line costs only its own setting.
LoadedSettings loadSettings(const std::filesystem::path& file);

// Makes the change in the settings file of the configuration folder as the file is now, so a change
// another window saved since this one started stays. The configuration folder and the game's folder
// in it are made where missing, but only inside a folder that exists. The file is read and replaced
// under a lock on the game's folder, by a temporary file renamed over it, so a failed write never
// leaves half a file. Empty when saved, else one line naming the file and the reason.
std::string saveSettings(const std::filesystem::path& configFolder, const SettingsChange& change);

// The pictures folder that user-dirs.dirs names (as XDG_PICTURES_DIR="$HOME/Pictures" or an
// absolute path); none when it names none, or names the home folder itself, which turns it off.
std::optional<std::filesystem::path> picturesFolderIn(std::string_view userDirs,
                                                      const std::filesystem::path& home);

// The player's pictures folder from user-dirs.dirs in the configuration folder, when it names one
// that exists; none otherwise.
std::optional<std::filesystem::path> picturesFolder(const std::filesystem::path& configFolder,
                                                    const std::filesystem::path& home);

// Where F12 saves its pictures, as xdg-user-dir answers for the pictures folder: the one
// user-dirs.dirs names where it exists, else the home folder where there is one; empty (the current
// folder) without either. `home` may be null (not set).
std::filesystem::path screenshotFolder(const std::optional<std::filesystem::path>& configFolder,
                                       const char* home);

}  // namespace app
