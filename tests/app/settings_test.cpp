// The window settings kept between runs: their text, which source wins, the file and the folders.
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings_file.h"

namespace app {

// Found by the test framework beside Settings, so failures show the settings by name.
void PrintTo(const Settings& s, std::ostream* out) {
    *out << "{scale " << s.scale << (s.fullscreen ? " fullscreen" : "") << (s.squarePixels ? " square" : "")
         << (s.mute ? " mute" : "") << "}";
}

namespace {

namespace fs = std::filesystem;

// One text for the parser with the settings it must give. The settings are filled by position:
// scale, fullscreen, square pixels, mute. A scale of 0 is what "auto" reads as, and also the
// default.
struct ParseCase {
    const char* name;
    const char* text;
    Settings settings;
};

// Has to sit in the same namespace as ParseCase, where the framework's lookup by argument finds
// it. Without it a failing case would be shown as raw bytes, as the suite below gives no name
// generator.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadsSettings : public testing::TestWithParam<ParseCase> {};

// The optional is asserted before it is dereferenced, because reading an empty one is undefined.
// The parser's own message then says why the text was refused.
TEST_P(ReadsSettings, AsWritten) {
    std::string error;
    const std::optional<Settings> settings = parseSettings(GetParam().text, error);
    ASSERT_TRUE(settings.has_value()) << error;
    EXPECT_EQ(*settings, GetParam().settings);
}

// The cases fix how lenient the reader is: blanks around names and values are dropped, a CR before
// the line feed is ignored, and a last line without a line end still counts. A setting left out
// keeps its default, so "fullscreen = yes" alone gives {0, true, false, false}.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadsSettings,
    testing::Values(ParseCase{"empty", "", {}}, ParseCase{"only comments", "# hello\n\n   # more\n", {}},
                    ParseCase{"all four",
                              "scale = 3\nfullscreen = yes\naspect = square\nmute = yes\n",
                              {3, true, true, true}},
                    ParseCase{"spaces, tabs, CR LF and no last line end",
                              "  scale=16\r\n\tmute\t=\tyes \r\naspect = 4:3",
                              {16, false, false, true}},
                    ParseCase{"one setting, the rest default", "fullscreen = yes\n", {0, true, false, false}},
                    ParseCase{"auto and no", "scale = auto\nfullscreen = no\nmute = no\n", {}},
                    ParseCase{"smallest scale", "scale = 1\n", {1, false, false, false}}));

// The error is compared whole, line number and wording included, so rewording a message in the
// parser means changing it here too.
struct DamageCase {
    const char* text;
    const char* error;
};

TEST(SettingsText, DamageNamesTheLineAndWhy) {
    for (const DamageCase& c : {
             DamageCase{"scale = 0\n", "line 1: scale takes auto or 1 to 16"},
             DamageCase{"scale = 17\n", "line 1: scale takes auto or 1 to 16"},
             DamageCase{"scale = 3x\n", "line 1: scale takes auto or 1 to 16"},
             DamageCase{"scale = -2\n", "line 1: scale takes auto or 1 to 16"},
             DamageCase{"scale =\n", "line 1: scale takes auto or 1 to 16"},
             DamageCase{"# ok\n\nmute = maybe\n", "line 3: mute takes yes or no"},
             DamageCase{"fullscreen = YES\n", "line 1: fullscreen takes yes or no"},
             DamageCase{"aspect = 16:9\n", "line 1: aspect takes 4:3 or square"},
             DamageCase{"mute = yes\nvolume = 3\n", "line 2: no setting is called volume"},
             DamageCase{"Scale = 3\n", "line 1: no setting is called Scale"},
             DamageCase{"scale 3\n", "line 1: not a setting = value line"},
             DamageCase{"mute = yes\nscale = 2\nmute = no\n", "line 3: mute is set twice"},
             DamageCase{"\x89PNG\r\n\x1a\n", "line 1: not a setting = value line"},
         }) {
        // Declared afresh in the loop, so a message left from the case before cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(parseSettings(c.text, error).has_value()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Ties formatSettings to parseSettings: a change to the form of one must be matched in the other.
// The default scale 0 is the delicate value, since the parser refuses "scale = 0"; the text has to
// express it another way, such as "auto".
TEST(SettingsText, WhatIsWrittenReadsBackTheSame) {
    for (const Settings& settings : {Settings{}, Settings{1, false, false, false},
                                     Settings{16, true, true, true}, Settings{0, true, false, false},
                                     Settings{0, false, true, false}, Settings{5, false, false, true}}) {
        const std::string text = formatSettings(settings);
        std::string error;
        const std::optional<Settings> read = parseSettings(text, error);
        ASSERT_TRUE(read.has_value()) << error << "\n" << text;
        EXPECT_EQ(*read, settings) << text;
    }
    // A player reading the file sees the values by name.
    const std::string text = formatSettings({4, true, true, false});
    // The line feeds at both ends make the setting fill a whole line, so a mention inside a
    // comment does not count. The leading one also means that some line has to stand above the
    // scale.
    for (const char* line :
         {"\nscale = 4\n", "\nfullscreen = yes\n", "\naspect = square\n", "\nmute = no\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing in\n" << text;
    }
}

// An option that was not given leaves the saved value alone, even a saved yes: an absent flag does
// not mean no. The noAspect option turns into square pixels.
TEST(SettingsSources, EveryOptionGivenWinsOverTheFile) {
    const Settings saved{3, false, false, false};
    CommandLine none;
    EXPECT_EQ(startingSettings(saved, none), saved);
    EXPECT_EQ(startingSettings({3, true, true, true}, none), (Settings{3, true, true, true}));

    CommandLine all;
    all.scale = 2;
    all.fullscreen = true;
    all.noAspect = true;
    all.mute = true;
    EXPECT_EQ(startingSettings(saved, all), (Settings{2, true, true, true}));

    // A single option replaces its own field and no other: the saved scale 3 becomes 7 while
    // fullscreen and mute stay on.
    CommandLine scaleOnly;
    scaleOnly.scale = 7;
    EXPECT_EQ(startingSettings({3, true, false, true}, scaleOnly), (Settings{7, true, false, true}));
}

// A comparison of three states, field by field: where the settings at the end differ from those at
// the start, the end value is kept, otherwise the saved one. In the first case scale is 2 both
// times, so the saved 3 stays; fullscreen went from off to on and is kept; mute was on throughout,
// so the saved off stays.
TEST(SettingsSources, OnlyWhatThePlayerChangedIsKept) {
    const Settings saved{3, false, false, false};
    // Started with --scale 2 --mute; the player switched fullscreen on and left the rest.
    const Settings started{2, false, false, true};
    EXPECT_EQ(keptSettings(saved, started, {2, true, false, true}), (Settings{3, true, false, false}));
    // The player turned the sound the --mute had silenced back on, and resized to scale 4.
    EXPECT_EQ(keptSettings(saved, started, {4, false, false, false}), (Settings{4, false, false, false}));
    // Nothing changed: the file stays as it was.
    EXPECT_EQ(keptSettings(saved, started, started), saved);
    // An aspect changed in the window is kept too.
    EXPECT_EQ(keptSettings(saved, saved, {3, false, true, false}), (Settings{3, false, true, false}));
}

// The arguments are the values of XDG_CONFIG_HOME and HOME, null when unset, so the test need not
// alter the environment of its process. With neither usable there is no folder at all, and an
// empty home counts as unset.
TEST(SettingsFolders, TheConfigurationFolderFollowsTheEnvironment) {
    EXPECT_EQ(configFolder("/x/conf", "/home/a"), fs::path("/x/conf"));
    EXPECT_EQ(configFolder("/x/conf", nullptr), fs::path("/x/conf"));
    // A relative or empty XDG_CONFIG_HOME does not count.
    EXPECT_EQ(configFolder("conf", "/home/a"), fs::path("/home/a/.config"));
    EXPECT_EQ(configFolder("", "/home/a"), fs::path("/home/a/.config"));
    EXPECT_EQ(configFolder(nullptr, "/home/a"), fs::path("/home/a/.config"));
    EXPECT_FALSE(configFolder(nullptr, nullptr).has_value());
    EXPECT_FALSE(configFolder("rel", "").has_value());
    // The program's own subfolder is added here, so callers pass the configuration folder and not
    // the program's.
    EXPECT_EQ(settingsFile("/x/conf"), fs::path("/x/conf/shellduel/settings.conf"));
}

// The text is matched as a narrow form, not run as shell: the value must be in double quotes and
// start with a slash or with $HOME as a whole word. A backslash before a quote is taken off, and
// the last of two assignments wins, as it would in a shell.
TEST(SettingsFolders, ThePicturesFolderAsUserDirsNamesIt) {
    const fs::path home = "/home/a";
    struct Case {
        const char* text;
        const char* folder;  // null: none
    };
    for (const Case& c : {
             Case{"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/a/Pictures"},
             Case{"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
                  "/home/a/Bilder"},
             Case{"XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
             Case{"  XDG_PICTURES_DIR = \"$HOME/Pictures/\"\n", "/home/a/Pictures"},
             Case{"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n", "/home/a/My \"Shots\""},
             Case{"XDG_PICTURES_DIR=\"$HOME/One\"\nXDG_PICTURES_DIR=\"$HOME/Two\"\n", "/home/a/Two"},
             // None named, or the home folder itself, which turns the folder off.
             Case{"", nullptr},
             Case{"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", nullptr},
             Case{"# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", nullptr},
             Case{"XDG_PICTURES_DIR=\"$HOME/\"\n", nullptr},
             Case{"XDG_PICTURES_DIR=\"$HOME\"\n", nullptr},
             // Not the form the file takes: left alone.
             Case{"XDG_PICTURES_DIR=\"Pictures\"\n", nullptr},
             Case{"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", nullptr},
             Case{"XDG_PICTURES_DIR=$HOME/Pictures\n", nullptr},
             Case{"XDG_PICTURES_DIR=\"$HOME/Pictures\n", nullptr},
             Case{"XDG_PICTURES_DIRS=\"$HOME/Pictures\"\n", nullptr},
         }) {
        const std::optional<fs::path> folder = picturesFolderIn(c.text, home);
        // Null is sorted out first, because building a path from a null pointer is undefined.
        if (c.folder == nullptr) {
            EXPECT_FALSE(folder.has_value()) << c.text << " gave " << folder.value_or("");
        } else {
            // An empty optional is unequal to any path, so this fails cleanly without a separate
            // check. Path comparison also notices a trailing slash, so "$HOME/Pictures/" must
            // really lose its last one.
            EXPECT_EQ(folder, fs::path(c.folder)) << c.text;
        }
    }
}

// A scratch folder of its own for each test, removed at the end.
class SettingsFileTest : public testing::Test {
protected:
    // mkdtemp writes the chosen name over the six X's, so it needs a writable string, and the
    // folder is taken from that string only after the call succeeded.
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "shellduel-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        folder = name;
    }
    // Permissions come first, since entries cannot be deleted from a folder that may not be
    // written. This covers the top folder only; a test that locks one further down must unlock it
    // itself. The error codes keep a failed clean-up from throwing.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
    // Makes the missing parent folders and replaces what the file held. The stream is a temporary,
    // closed at the end of the statement, so the text is in the file before the caller goes on.
    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Binary, so that comparisons see the exact bytes. A missing file reads as an empty string.
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The order of a directory listing is unspecified. That does not matter to the callers here,
    // which expect a single name; sort the result before comparing more.
    static std::vector<std::string> names(const fs::path& inside) {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(inside)) {
            found.push_back(entry.path().filename().string());
        }
        return found;
    }
    fs::path folder;
};

// A first run has no file yet, so this must stay apart from a file that exists but cannot be read,
// which does complain.
TEST_F(SettingsFileTest, NoFileGivesTheDefaultsAndNoComplaint) {
    const LoadedSettings loaded = loadSettings(settingsFile(folder));
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_EQ(loaded.complaint, "");
}

// An empty string from saveSettings means success. Neither "deep" nor "er" exists, so saving has
// to make the whole chain of folders. The listing at the end would show a temporary file left
// behind.
TEST_F(SettingsFileTest, SavedSettingsLoadBackWithNothingElseLeftBeside) {
    const fs::path file = settingsFile(folder / "deep" / "er");
    ASSERT_EQ(saveSettings(file, {5, true, false, true}), "");
    const LoadedSettings loaded = loadSettings(file);
    EXPECT_EQ(loaded.complaint, "");
    EXPECT_EQ(loaded.settings, (Settings{5, true, false, true}));
    // Saving again replaces the file whole.
    ASSERT_EQ(saveSettings(file, {2, false, true, false}), "");
    EXPECT_EQ(read(file), formatSettings({2, false, true, false}));
    EXPECT_EQ(names(file.parent_path()), std::vector<std::string>{"settings.conf"});
}

// The good first line does not survive the bad second one: scale falls back to its default as
// well, so a damaged file is never half applied.
TEST_F(SettingsFileTest, ADamagedFileIsOneLineNamingItAndTheDefaults) {
    const fs::path file = settingsFile(folder);
    write(file, "scale = 4\nmute = loud\n");
    const LoadedSettings loaded = loadSettings(file);
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_EQ(loaded.complaint, "the settings file " + file.string() +
                                    " is damaged (line 2: mute takes yes or no); using the defaults");
    // Reading never touches it.
    EXPECT_EQ(read(file), "scale = 4\nmute = loud\n");
}

// The obstacles take turns at the same path, so the folder, the pipe and the large file each
// depend on the one before being out of the way.
TEST_F(SettingsFileTest, AFileThatCannotBeReadIsOneLineAndTheDefaults) {
    const fs::path file = settingsFile(folder);
    fs::create_directories(file);  // a folder where the file should be
    LoadedSettings loaded = loadSettings(file);
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_EQ(loaded.complaint,
              "cannot read the settings file " + file.string() + " (it is a folder); using the defaults");

    fs::remove(file);
    // Opening a pipe for reading normally blocks until a writer comes, so the kind of file has to
    // be known before a plain open. A mistake there shows as a hanging test, not a failed one.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);  // a pipe nobody writes to would wait for ever
    loaded = loadSettings(file);
    EXPECT_EQ(loaded.complaint, "cannot read the settings file " + file.string() +
                                    " (it is not a plain file); using the defaults");

    fs::remove(file);
    // The 102400 number signs would parse as one valid comment line, so only the size can be the
    // ground for this complaint.
    write(file, std::string(100 * 1024, '#'));
    loaded = loadSettings(file);
    EXPECT_NE(loaded.complaint.find("far too large"), std::string::npos) << loaded.complaint;

    if (geteuid() != 0) {  // permissions do not hold root back
        // Mute is on here but off by default, so getting the defaults back shows that nothing of
        // the file was used.
        write(file, "mute = yes\n");
        fs::permissions(file, fs::perms::none);
        loaded = loadSettings(file);
        EXPECT_EQ(loaded.settings, Settings{});
        EXPECT_EQ(loaded.complaint, "cannot read the settings file " + file.string() +
                                        " (Permission denied); using the defaults");
    }
}

TEST_F(SettingsFileTest, AFailedSaveNamesTheFileAndLeavesTheOldOne) {
    // A file where the settings folder should be: the folder cannot be made.
    write(folder / "shellduel", "in the way");
    const fs::path blocked = settingsFile(folder);
    const std::string complaint = saveSettings(blocked, {3, false, false, false});
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix. The reason in the brackets is left open.
    EXPECT_EQ(complaint.rfind("cannot save the settings to " + blocked.string() + " (", 0), 0U) << complaint;
    EXPECT_EQ(complaint.find('\n'), std::string::npos);

    // A folder where the file should be: the rename fails, the temporary file goes again.
    const fs::path other = folder / "other" / "shellduel" / "settings.conf";
    // The folder inside makes the target non-empty, and its survival shows that a failed save did
    // not clear the way by deleting.
    fs::create_directories(other / "inside");
    EXPECT_NE(saveSettings(other, {3, false, false, false}), "");
    EXPECT_TRUE(fs::is_directory(other / "inside"));
    EXPECT_EQ(names(other.parent_path()), std::vector<std::string>{"settings.conf"});

    if (geteuid() != 0) {
        // A folder the player may not write: the old file stays as it was.
        const fs::path file = folder / "locked" / "shellduel" / "settings.conf";
        write(file, "mute = yes\n");
        // Read and search rights let the old file be opened but no new one be made beside it. The
        // file itself is still writable, so a save that wrote straight into it would succeed and
        // fail this test.
        fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(saveSettings(file, {}),
                  "cannot save the settings to " + file.string() + " (Permission denied)");
        // Unlocked again here because TearDown resets only the top folder and could not empty this
        // one.
        fs::permissions(file.parent_path(), fs::perms::owner_all);
        EXPECT_EQ(read(file), "mute = yes\n");
    }
}

// Builds up one condition at a time: no list, a list naming a missing folder, then the folder
// itself. $HOME stands for the home passed in, so the real user's folders play no part.
TEST_F(SettingsFileTest, ThePicturesFolderOnlyWhenItExists) {
    const fs::path home = folder / "home";
    const fs::path config = home / ".config";
    EXPECT_FALSE(picturesFolder(config, home).has_value());  // no user-dirs.dirs
    write(config / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    EXPECT_FALSE(picturesFolder(config, home).has_value());  // named but not there
    fs::create_directories(home / "Pictures");
    EXPECT_EQ(picturesFolder(config, home), home / "Pictures");
}

}  // namespace
}  // namespace app
