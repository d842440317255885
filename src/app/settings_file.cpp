// Where the settings file and the player's pictures folder are, and reading and writing the file.
#include "app/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace app {
namespace {

// A settings file is a few lines; anything much larger is not one.
constexpr std::size_t kLargestFile = 64 * 1024;

std::string reason(int error) {
    return std::strerror(error);
}

// The whole file, or none with the reason when it cannot be read.
std::optional<std::string> readSmallFile(const std::filesystem::path& file, std::string& why) {
    std::error_code error;
    // Follows links, so a link to a plain file is accepted. A missing file passes both checks
    // below and fails at the opening, where the system's reason is picked up.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (std::filesystem::is_directory(status)) {
        why = "it is a folder";
        return std::nullopt;
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // A pipe or a device could keep the game waiting for ever.
        why = "it is not a plain file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = reason(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    // The last, partly filled block makes read fail yet still has to be kept, hence the look at
    // gcount. A file of 5000 bytes gives 4096, then 904 with a failed read, then 0, which ends the
    // loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each block, so a file that grows while being read cannot fill memory: at
        // most one buffer beyond the limit is held.
        if (text.size() > kLargestFile) {
            why = "it is far too large for a settings file";
            return std::nullopt;
        }
    }
    // Reaching the end also leaves the stream failed; only bad() tells a real read error from
    // that.
    if (in.bad()) {
        why = "a read failed";
        return std::nullopt;
    }
    return text;
}

// "/home/a/Pictures/" and "/home/a/./Pictures" name the same folder as "/home/a/Pictures".
std::filesystem::path withoutTrailingSlash(const std::filesystem::path& path) {
    // Works on the spelling alone: links are not resolved and the folder need not exist. The root
    // also has no file name, and is left as it is.
    std::filesystem::path folder = path.lexically_normal();
    if (!folder.has_filename() && folder != folder.root_path()) {
        folder = folder.parent_path();
    }
    return folder;
}

// An exclusive lock on a folder for as long as it lives, so two windows ending at once take their
// turns at the file in it.
class FolderLock {
public:
    // Waits until no other holder is left. The lock is on the folder because saving renames a new
    // file over the old one: a lock on the settings file itself would stay with the replaced file.
    // It binds only programs that take the same lock.
    explicit FolderLock(const std::filesystem::path& folder)
        : descriptor_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // A descriptor without the lock is given up at once, so held() can mean both that the
        // folder opened and that it is locked.
        if (descriptor_ >= 0 && flock(descriptor_, LOCK_EX) != 0) {
            close(descriptor_);
            descriptor_ = -1;
        }
    }
    ~FolderLock() {
        if (descriptor_ >= 0) {
            // Closing the descriptor also releases the lock. Copying is ruled out above because a
            // second owner would close the same number again.
            close(descriptor_);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return descriptor_ >= 0; }

private:
    int descriptor_;
};

}  // namespace

std::optional<std::filesystem::path> configFolder(const char* xdgConfigHome, const char* home) {
    // A relative or empty value is passed over as if it were not set, and the home folder decides.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
        return std::filesystem::path(xdgConfigHome);
    }
    if (home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".config";
    }
    return std::nullopt;
}

std::filesystem::path settingsFile(const std::filesystem::path& configFolder) {
    return configFolder / "shellduel" / "settings.conf";
}

LoadedSettings loadSettings(const std::filesystem::path& file) {
    LoadedSettings loaded;
    std::error_code error;
    // Looks at the name itself without following a link, so a link whose target is gone counts as
    // a file that is there and gets a complaint instead of silently giving the defaults.
    if (std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::not_found) {
        return loaded;
    }
    std::string why;
    const std::optional<std::string> text = readSmallFile(file, why);
    if (!text) {
        loaded.complaint =
            "cannot read the settings file " + file.string() + " (" + why + "); using the defaults";
        return loaded;
    }
    const ParsedSettings parsed = parseSettings(*text);
    // Taken even when there are complaints: the good lines still count, and the complaints are
    // joined with "; " to keep the message to one line.
    loaded.settings = parsed.settings;
    if (!parsed.complaints.empty()) {
        std::string lines;
        for (const std::string& complaint : parsed.complaints) {
            lines += (lines.empty() ? "" : "; ") + complaint;
        }
        loaded.complaint =
            "the settings file " + file.string() + " is damaged (" + lines + "); " +
            (parsed.complaints.size() == 1 ? "that line is skipped" : "those lines are skipped");
    }
    return loaded;
}

std::string saveSettings(const std::filesystem::path& configFolder, const SettingsChange& change) {
    const std::filesystem::path file = settingsFile(configFolder);
    const std::filesystem::path folder = file.parent_path();
    const auto failed = [&file](const std::string& why) {
        return "cannot save the settings to " + file.string() + " (" + why + ")";
    };
    std::error_code error;
    // A home folder that is not there is not made up: the settings go nowhere then.
    const std::filesystem::path above = configFolder.parent_path();
    // At most one missing level above the game's folder is made: with ~/.config missing, the home
    // folder must exist.
    if (!std::filesystem::is_directory(configFolder, error) && !std::filesystem::is_directory(above, error)) {
        return failed("the folder " + above.string() + " does not exist");
    }
    // The order matters, since create_directory makes a single level and needs its parent. A
    // folder that already exists is no error.
    for (const std::filesystem::path& each : {configFolder, folder}) {
        std::filesystem::create_directory(each, error);
        if (error) {
            return failed(error.message());
        }
    }
    // Taken before the file is read and held until the function returns, after the rename. Were it
    // taken later, two windows could both read the old text and the second rename would drop the
    // first one's change.
    const FolderLock lock(folder);
    if (!lock.held()) {
        return failed(reason(errno));
    }
    // A new file starts as the commented defaults, and the change is then made in that text just
    // as in an existing file.
    std::string text = formatSettings(Settings{});
    if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::not_found) {
        std::string why;
        const std::optional<std::string> now = readSmallFile(file, why);
        // A file that is there but cannot be read is left as it is, not replaced by defaults.
        if (!now) {
            return failed("it cannot be read: " + why);
        }
        text = *now;
    }
    text = changedSettingsText(text, change);
    // Placed beside the real file so the rename stays within one file system, where it replaces
    // the old file in one step. The process number keeps the names of two running games apart.
    std::filesystem::path temporary = file;
    temporary += ".new-" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return failed(reason(errno));
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closed before the check because buffered text may reach the disk only now, so a full
        // disk can show up here and not at the write.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return failed("the write failed");
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        // Copied before the removal, which reuses `error` and would overwrite the reason for the
        // failed rename.
        const std::string why = error.message();
        std::filesystem::remove(temporary, error);
        return failed(why);
    }
    return {};
}

std::optional<std::filesystem::path> picturesFolderIn(std::string_view userDirs,
                                                      const std::filesystem::path& home) {
    constexpr std::string_view kName = "XDG_PICTURES_DIR";
    // Each usable line replaces the one before, so the last one wins; a malformed line is skipped
    // and leaves an earlier find in place.
    std::optional<std::filesystem::path> found;
    while (!userDirs.empty()) {
        const std::size_t end = userDirs.find('\n');
        std::string_view line = userDirs.substr(0, end);
        userDirs = end == std::string_view::npos ? std::string_view() : userDirs.substr(end + 1);
        // On a line of blanks the search gives npos, which the minimum turns into the whole
        // length, leaving an empty line that fails the next test.
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!line.starts_with(kName)) {
            continue;
        }
        line.remove_prefix(kName.size());
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        // Also turns away longer names that merely begin with kName, as they have another
        // character where the '=' belongs.
        if (!line.starts_with("=")) {
            continue;
        }
        line.remove_prefix(1);
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!line.starts_with("\"")) {
            continue;
        }
        line.remove_prefix(1);
        // "$HOME" alone or followed by a slash starts a path in the home folder; anything else must
        // be absolute. A backslash keeps the character after it as it is.
        std::string path;
        bool inHome = false;
        // The character after "$HOME" is checked so that "$HOMEWORK/x" is not taken for a path in
        // the home folder; it then fails the test for a leading slash and is skipped.
        if (line.starts_with("$HOME") && (line.size() == 5 || line[5] == '/' || line[5] == '"')) {
            inHome = true;
            line.remove_prefix(5);
        } else if (!line.starts_with("/")) {
            continue;
        }
        bool closed = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') {
                closed = true;
                break;
            }
            // The backslash is dropped and the next character taken unseen, so \" puts a quote in
            // the path instead of ending it: /a\"b" gives /a"b.
            if (line[i] == '\\' && i + 1 < line.size()) {
                ++i;
            }
            path += line[i];
        }
        if (!closed) {
            continue;
        }
        // Joined as text, not with the path operator /, because `path` starts with a slash and
        // would then replace the home folder: "/home/a" and "/Pictures" must give
        // "/home/a/Pictures".
        found = inHome ? std::filesystem::path(home.string() + path) : std::filesystem::path(path);
    }
    // Both sides are normalized, so "$HOME/" is recognized as the home folder too.
    if (!found || withoutTrailingSlash(*found) == withoutTrailingSlash(home)) {
        return std::nullopt;
    }
    return withoutTrailingSlash(*found);
}

std::optional<std::filesystem::path> picturesFolder(const std::filesystem::path& configFolder,
                                                    const std::filesystem::path& home) {
    std::string why;
    // The reason is dropped on purpose: having no readable user-dirs.dirs simply means no pictures
    // folder, and screenshotFolder then falls back to the home folder.
    const std::optional<std::string> text = readSmallFile(configFolder / "user-dirs.dirs", why);
    if (!text) {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> folder = picturesFolderIn(*text, home);
    std::error_code error;
    if (!folder || !std::filesystem::is_directory(*folder, error)) {
        return std::nullopt;
    }
    return folder;
}

std::filesystem::path screenshotFolder(const std::optional<std::filesystem::path>& configFolder,
                                       const char* home) {
    // Without a home the pictures folder is not even looked up, though a configuration folder may
    // be known from XDG_CONFIG_HOME.
    if (home == nullptr || home[0] == '\0') {
        return {};
    }
    if (configFolder) {
        if (std::optional<std::filesystem::path> pictures = picturesFolder(*configFolder, home)) {
            return *pictures;
        }
    }
    std::error_code error;
    return std::filesystem::is_directory(home, error) ? std::filesystem::path(home) : std::filesystem::path();
}

}  // namespace app
