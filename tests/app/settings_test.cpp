// The window settings kept between runs: their text, which source wins, the file and the folders.
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// One text and the settings it must give without a complaint. The braces of a Settings go in the
// order scale, fullscreen, squarePixels, mute, with scale 0 for auto; an empty {} is the defaults,
// which are scale auto and the three switches off.
struct ParseCase {
    const char* name;
    const char* text;
    Settings settings;
};

// The test framework finds this through the type's namespace and prints a failing case by its
// name. Without it the raw bytes of the struct would be shown, pointers included.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadsSettings : public testing::TestWithParam<ParseCase> {};

// The complaints are checked as well as the settings, because a refused line can leave the same
// settings as a good one: "scale = auto" gives the defaults whether it is read or skipped.
TEST_P(ReadsSettings, AsWritten) {
    const ParsedSettings parsed = parseSettings(GetParam().text);
    EXPECT_EQ(parsed.complaints, std::vector<std::string>{});
    EXPECT_EQ(parsed.settings, GetParam().settings);
}

// The third text traced: spaces and tabs round the name, the equals sign and the value are
// dropped, as is the CR before each LF, so scale becomes 16 and mute yes. "aspect = 4:3" counts
// although no line end follows it, and leaves squarePixels false, so the result is {16, false,
// false, true}.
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
                    ParseCase{"smallest scale", "scale = 1\n", {1, false, false, false}},
                    ParseCase{"values in any case",
                              "fullscreen = YES\nmute = Yes\nscale = AUTO\naspect = Square\n",
                              {0, true, true, true}},
                    ParseCase{"no in capitals", "mute = NO\nfullscreen = nO\n", {}}));

// A text with exactly one bad line, and the whole complaint that line must give.
struct DamageCase {
    const char* text;
    const char* error;
    Settings settings;  // what the rest of the text still sets
};

TEST(SettingsText, ABadLineNamesItselfAndWhyAndCostsOnlyItsOwnSetting) {
    for (const DamageCase& c : {
             DamageCase{
                 "scale = 0\nmute = yes\n", "line 1: scale takes auto or 1 to 16", {0, false, false, true}},
             DamageCase{"scale = 17\n", "line 1: scale takes auto or 1 to 16", {}},
             DamageCase{"scale = 3x\nfullscreen = yes\n",
                        "line 1: scale takes auto or 1 to 16",
                        {0, true, false, false}},
             DamageCase{"scale = -2\n", "line 1: scale takes auto or 1 to 16", {}},
             DamageCase{"scale =\n", "line 1: scale takes auto or 1 to 16", {}},
             DamageCase{"# ok\n\nmute = maybe\nscale = 2\n",
                        "line 3: mute takes yes or no",
                        {2, false, false, false}},
             DamageCase{"fullscreen = YESS\n", "line 1: fullscreen takes yes or no", {}},
             DamageCase{"aspect = 16:9\nmute = yes\n",
                        "line 1: aspect takes 4:3 or square",
                        {0, false, false, true}},
             DamageCase{
                 "mute = yes\nvolume = 3\n", "line 2: no setting is called volume", {0, false, false, true}},
             DamageCase{"Scale = 3\n", "line 1: no setting is called Scale", {}},
             DamageCase{
                 "scale 3\naspect = square\n", "line 1: not a setting = value line", {0, false, true, false}},
             DamageCase{
                 "mute = yes\nscale = 2\nmute = no\n", "line 3: mute is set twice", {2, false, false, true}},
             // A bad line does not hold its setting: a later good one still sets it.
             DamageCase{"mute = loud\nmute = yes\n", "line 1: mute takes yes or no", {0, false, false, true}},
         }) {
        const ParsedSettings parsed = parseSettings(c.text);
        // The comparison is with a list of one, so a second complaint from the same text fails the
        // case just as a missing one does.
        EXPECT_EQ(parsed.complaints, std::vector<std::string>{c.error}) << c.text;
        EXPECT_EQ(parsed.settings, c.settings) << c.text;
    }
    // Every bad line is named, in order.
    EXPECT_EQ(parseSettings("scale = 99\nmute = yes\nfullscreen = on\n").complaints,
              (std::vector<std::string>{"line 1: scale takes auto or 1 to 16",
                                        "line 3: fullscreen takes yes or no"}));
    // The bytes hold two line feeds, so they make two lines, neither with an equals sign. What
    // follows the last line feed is empty and does not count as a third line.
    EXPECT_EQ(parseSettings("\x89PNG\r\n\x1a\n").complaints,
              (std::vector<std::string>{"line 1: not a setting = value line",
                                        "line 2: not a setting = value line"}));
}

TEST(SettingsText, WhatIsWrittenReadsBackTheSame) {
    // The samples take the scale at auto, at both ends of its range and in between, and turn each
    // switch on by itself as well as all three together, so two settings swapped between writing
    // and reading would show.
    for (const Settings& settings : {Settings{}, Settings{1, false, false, false},
                                     Settings{16, true, true, true}, Settings{0, true, false, false},
                                     Settings{0, false, true, false}, Settings{5, false, false, true}}) {
        const std::string text = formatSettings(settings);
        const ParsedSettings read = parseSettings(text);
        EXPECT_EQ(read.complaints, std::vector<std::string>{}) << text;
        EXPECT_EQ(read.settings, settings) << text;
    }
    // A player reading the file sees the values by name.
    const std::string text = formatSettings({4, true, true, false});
    // The line feeds on both sides make each match a whole line, so "# scale = 4" would not pass.
    // They also mean that the written text must have something before its scale line.
    for (const char* line :
         {"\nscale = 4\n", "\nfullscreen = yes\n", "\naspect = square\n", "\nmute = no\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " missing in\n" << text;
    }
}

// An option that is not given leaves the saved value alone; it does not mean "off". With no
// options, saved switches that are on therefore stay on.
TEST(SettingsSources, EveryOptionGivenWinsOverTheFile) {
    const Settings saved{3, false, false, false};
    CommandLine none;
    EXPECT_EQ(startingSettings(saved, none), saved);
    // The extra parentheses keep the commas inside the braces from being taken as further
    // arguments of the macro. The same holds for the braced values in the tests below.
    EXPECT_EQ(startingSettings({3, true, true, true}, none), (Settings{3, true, true, true}));

    // The option is named the other way round from the setting: noAspect set to true must give
    // squarePixels true.
    CommandLine all;
    all.scale = 2;
    all.fullscreen = true;
    all.noAspect = true;
    all.mute = true;
    EXPECT_EQ(startingSettings(saved, all), (Settings{2, true, true, true}));

    CommandLine scaleOnly;
    scaleOnly.scale = 7;
    EXPECT_EQ(startingSettings({3, true, false, true}, scaleOnly), (Settings{7, true, false, true}));
}

// The comparison is with the settings the run started with, options included, and not with the
// file. A --scale 2 or --mute given for one run is thus no change and does not reach the file when
// the change is saved.
TEST(SettingsSources, OnlyWhatThePlayerChangedIsAChange) {
    // Started with --scale 2 --mute; the player switched fullscreen on and left the rest.
    const Settings started{2, false, false, true};
    EXPECT_EQ(changedSettings(started, {2, true, false, true}), (SettingsChange{.fullscreen = true}));
    // The player turned the sound the --mute had silenced back on, and resized to scale 4.
    EXPECT_EQ(changedSettings(started, {4, false, false, false}),
              (SettingsChange{.scale = 4, .mute = false}));
    // Nothing changed: no change at all.
    EXPECT_FALSE(changedSettings(started, started).any());
    // An aspect changed in the window is a change too.
    EXPECT_EQ(changedSettings(started, {2, false, true, true}), (SettingsChange{.squarePixels = true}));
    // The change must count for any() when squarePixels is the one field set, not just compare
    // equal above.
    EXPECT_TRUE(changedSettings(started, {2, false, true, true}).any());
}

// A text, a change and the text after it. A field left out of the change means "leave that setting
// alone", which differs from naming its default: {.scale = 0} writes "scale = auto" and
// {.fullscreen = false} writes "fullscreen = no".
struct EditCase {
    const char* name;
    const char* text;
    SettingsChange change;
    const char* edited;
};

// The second case traced: the line "  scale=5  " is replaced whole, its spaces included, by "scale
// = auto", while the comment, the empty line and the fullscreen line come through unchanged.
// Settings the text does not name are added in the order of the written file, aspect before mute.
// Changing the first of two lines for a setting is enough, because parseSettings keeps the first
// good one.
TEST(SettingsText, AChangeRewritesOnlyTheLinesOfWhatChanged) {
    for (const EditCase& c : {
             EditCase{"one value among others",
                      "scale = 2\nmute = no\n",
                      {.mute = true},
                      "scale = 2\nmute = yes\n"},
             EditCase{"comments, spaces and other lines stay",
                      "# mine\n  scale=5  \n\nfullscreen = yes\n",
                      {.scale = 0},
                      "# mine\nscale = auto\n\nfullscreen = yes\n"},
             EditCase{"a setting not named is added at the end",
                      "scale = 2\n",
                      {.squarePixels = true, .mute = true},
                      "scale = 2\naspect = square\nmute = yes\n"},
             EditCase{"after a last line without its end",
                      "scale = 2",
                      {.fullscreen = false},
                      "scale = 2\nfullscreen = no\n"},
             EditCase{"a bad line of the setting is replaced, another's stays",
                      "mute = loud\nscale = 99\n",
                      {.mute = false},
                      "mute = no\nscale = 99\n"},
             EditCase{"CR LF line ends stay",
                      "mute = no\r\nscale = 3\r\n",
                      {.scale = 4},
                      "mute = no\r\nscale = 4\r\n"},
             EditCase{"only the first line naming it",
                      "mute = no\nmute = no\n",
                      {.mute = true},
                      "mute = yes\nmute = no\n"},
             EditCase{"a commented line is not the setting",
                      "# mute = no\n",
                      {.mute = true},
                      "# mute = no\nmute = yes\n"},
             EditCase{"no change, no edit", "scale = 2\n# x\n", {}, "scale = 2\n# x\n"},
             EditCase{"an empty file", "", {.scale = 7}, "scale = 7\n"},
         }) {
        EXPECT_EQ(changedSettingsText(c.text, c.change), c.edited) << c.name;
    }
    // The whole written file, changed, reads back as the settings with the change.
    const std::string text =
        changedSettingsText(formatSettings({3, true, false, false}), {.scale = 2, .mute = true});
    EXPECT_EQ(parseSettings(text).settings, (Settings{2, true, false, true})) << text;
}

TEST(SettingsFolders, TheConfigurationFolderFollowsTheEnvironment) {
    EXPECT_EQ(configFolder("/x/conf", "/home/a"), fs::path("/x/conf"));
    // An absolute first argument is enough by itself; the home folder is not needed then.
    EXPECT_EQ(configFolder("/x/conf", nullptr), fs::path("/x/conf"));
    // A relative or empty XDG_CONFIG_HOME does not count.
    EXPECT_EQ(configFolder("conf", "/home/a"), fs::path("/home/a/.config"));
    EXPECT_EQ(configFolder("", "/home/a"), fs::path("/home/a/.config"));
    EXPECT_EQ(configFolder(nullptr, "/home/a"), fs::path("/home/a/.config"));
    EXPECT_FALSE(configFolder(nullptr, nullptr).has_value());
    // An empty home counts as no home. Joined as it stands it would give the relative path
    // ".config", which depends on where the program was started.
    EXPECT_FALSE(configFolder("rel", "").has_value());
    EXPECT_EQ(settingsFile("/x/conf"), fs::path("/x/conf/shellduel/settings.conf"));
}

// Here the last of two lines wins, One giving way to Two, the opposite of the settings file. The
// trailing slash of "$HOME/Pictures/" has to go, since a path with it does not compare equal to
// one without. "$HOME" counts only as a whole word, so "$HOMEWORK/x" names nothing. In the case
// with quotes, the file itself holds a backslash before each inner quote, and the result holds the
// bare quotes.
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
        if (c.folder == nullptr) {
            // An empty optional has no path to print, so value_or supplies one for the message,
            // which is built only when the check fails.
            EXPECT_FALSE(folder.has_value()) << c.text << " gave " << folder.value_or("");
        } else {
            // An optional compares directly with a path, and an empty one is unequal to it, so a
            // missing folder fails here without being dereferenced.
            EXPECT_EQ(folder, fs::path(c.folder)) << c.text;
        }
    }
}

// A scratch folder of its own for each test, removed at the end.
class SettingsFileTest : public testing::Test {
protected:
    // mkdtemp replaces the six X's in place, so it needs a writable string that ends in them. If
    // it fails, the test body is skipped but TearDown still runs, with folder left empty and so
    // nothing to remove.
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "shellduel-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        folder = name;
    }
    // The folder gets its rights back first, as it cannot be emptied without them. The calls that
    // take an error code are used so that a failed clean-up does not throw out of the test.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
    // Makes the folders above the file and replaces whatever the file held. The stream is a
    // temporary, closed at the end of the statement, so the text is in place before the next call
    // reads it.
    static void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // A file that cannot be opened gives an empty string here, so compare the result with a text
    // that is not empty, or a missing file will pass.
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Names that begin with a dot are listed too, so a hidden leftover would show. The order is
    // unspecified, so sort the result before comparing it with more than one name.
    static std::vector<std::string> names(const fs::path& inside) {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(inside)) {
            found.push_back(entry.path().filename().string());
        }
        return found;
    }
    fs::path folder;
};

TEST_F(SettingsFileTest, NoFileGivesTheDefaultsAndNoComplaint) {
    const LoadedSettings loaded = loadSettings(settingsFile(folder));
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_EQ(loaded.complaint, "");
}

TEST_F(SettingsFileTest, SavedSettingsLoadBackWithNothingElseLeftBeside) {
    // The configuration folder and the game's folder in it are made.
    const fs::path config = folder / "config";
    const fs::path file = settingsFile(config);
    // With no file yet, the save starts from the full text of formatSettings, comments included.
    // That differs from an existing empty file, to which just the changed lines are added.
    ASSERT_EQ(saveSettings(config, {.scale = 5, .fullscreen = true, .mute = true}), "");
    LoadedSettings loaded = loadSettings(file);
    EXPECT_EQ(loaded.complaint, "");
    EXPECT_EQ(loaded.settings, (Settings{5, true, false, true}));
    EXPECT_EQ(read(file), formatSettings({5, true, false, true}));
    // Saving again changes only what changed.
    ASSERT_EQ(saveSettings(config, {.scale = 2, .squarePixels = true}), "");
    // Fullscreen and mute come from the first save and scale and aspect from the second: {5, true,
    // false, true} becomes {2, true, true, true}.
    loaded = loadSettings(file);
    EXPECT_EQ(loaded.settings, (Settings{2, true, true, true}));
    EXPECT_EQ(read(file), formatSettings({2, true, true, true}));
    // The one name shows that nothing used while saving stays in the folder.
    EXPECT_EQ(names(file.parent_path()), std::vector<std::string>{"settings.conf"});
}

TEST_F(SettingsFileTest, TwoWindowsEachKeepTheirOwnChange) {
    // Both started from the same file; one window switched the sound off and ended, then the other,
    // resized, ends: the sound stays off.
    const fs::path config = folder / "config";
    write(settingsFile(config), "# my own\nscale = 3\nmute = no\n");
    ASSERT_EQ(saveSettings(config, {.mute = true}), "");
    // This save must take the file as the first one left it and touch the scale line alone.
    // Writing a whole set of settings held since the start would bring "mute = no" back.
    ASSERT_EQ(saveSettings(config, {.scale = 2}), "");
    EXPECT_EQ(read(settingsFile(config)), "# my own\nscale = 2\nmute = yes\n");
}

TEST_F(SettingsFileTest, ManyWindowsEndingAtOnceLoseNoChange) {
    // Each of eight processes saves one change of its own at the same moment.
    const fs::path config = folder / "config";
    write(settingsFile(config), "scale = 1\nfullscreen = no\naspect = 4:3\nmute = no\n");
    std::vector<pid_t> children;
    // With i % 4 each of the four settings is changed by two of the processes, so saves of the
    // same line compete as well as saves of different ones.
    for (int i = 0; i < 8; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsChange change;
            switch (i % 4) {
                case 0:
                    change.scale = 4;
                    break;
                case 1:
                    change.fullscreen = true;
                    break;
                case 2:
                    change.squarePixels = true;
                    break;
                default:
                    change.mute = true;
                    break;
            }
            // The child has to end here, or it would go on through the loop and the rest of the
            // tests as a second test program. _exit also skips the exit handlers and the output
            // buffers copied from the parent. An empty string from saveSettings means success and
            // becomes status 0.
            _exit(saveSettings(config, change).empty() ? 0 : 1);
        }
        children.push_back(child);
    }
    // The file is read after all the children have ended. The status shows a save that reported a
    // failure or a child that crashed.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All four lines differ from the starting text. If two processes read the old file before
    // either wrote, the later write would undo the earlier one and a line would keep its old
    // value.
    EXPECT_EQ(read(settingsFile(config)), "scale = 4\nfullscreen = yes\naspect = square\nmute = yes\n");
    EXPECT_EQ(names(settingsFile(config).parent_path()), std::vector<std::string>{"settings.conf"});
}

TEST_F(SettingsFileTest, AMissingHomeIsNotMadeUp) {
    // $HOME names a folder that is not there: nothing is made, and the one line says why.
    const fs::path home = folder / "nonexistent" / "x";
    const fs::path config = home / ".config";
    // saveSettings is given the configuration folder alone, so the folder its message names is the
    // one above that. In the tests before this one that folder exists, and the configuration
    // folder is made in it.
    const std::string complaint = saveSettings(config, {.mute = true});
    EXPECT_EQ(complaint, "cannot save the settings to " + settingsFile(config).string() + " (the folder " +
                             home.string() + " does not exist)");
    EXPECT_FALSE(fs::exists(folder / "nonexistent"));
    // Where the home folder is there, its configuration folder is made.
    fs::create_directories(home);
    EXPECT_EQ(saveSettings(config, {.mute = true}), "");
    EXPECT_EQ(loadSettings(settingsFile(config)).settings, (Settings{0, false, false, true}));
}

TEST_F(SettingsFileTest, ADamagedFileIsOneLineNamingItAndOnlyItsBadLinesAreSkipped) {
    const fs::path file = settingsFile(folder);
    write(file, "scale = 4\nmute = loud\n");
    LoadedSettings loaded = loadSettings(file);
    EXPECT_EQ(loaded.settings, (Settings{4, false, false, false}));
    EXPECT_EQ(loaded.complaint, "the settings file " + file.string() +
                                    " is damaged (line 2: mute takes yes or no); that line is skipped");
    // Reading never touches it.
    EXPECT_EQ(read(file), "scale = 4\nmute = loud\n");

    // With two bad lines the reasons are joined by semicolons into one complaint and the ending
    // turns plural. Scale falls back to 0, auto, and the good aspect line still counts.
    write(file, "scale = 40\nmute = loud\naspect = square\n");
    loaded = loadSettings(file);
    EXPECT_EQ(loaded.settings, (Settings{0, false, true, false}));
    EXPECT_EQ(loaded.complaint,
              "the settings file " + file.string() +
                  " is damaged (line 1: scale takes auto or 1 to 16; line 2: mute takes yes or "
                  "no); those lines are skipped");
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsOneLineAndTheDefaults) {
    const fs::path file = settingsFile(folder);
    fs::create_directories(file);  // a folder where the file should be
    LoadedSettings loaded = loadSettings(file);
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_EQ(loaded.complaint,
              "cannot read the settings file " + file.string() + " (it is a folder); using the defaults");

    // This works because the folder is empty; remove does not delete a folder with something in
    // it.
    fs::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);  // a pipe nobody writes to would wait for ever
    loaded = loadSettings(file);
    EXPECT_EQ(loaded.complaint, "cannot read the settings file " + file.string() +
                                    " (it is not a plain file); using the defaults");

    fs::remove(file);
    // By its content this is one long comment, which would be read without complaint if it were
    // short, so the refusal can come from its size alone.
    write(file, std::string(100 * 1024, '#'));
    loaded = loadSettings(file);
    EXPECT_NE(loaded.complaint.find("far too large"), std::string::npos) << loaded.complaint;

    if (geteuid() != 0) {  // permissions do not hold root back
        write(file, "mute = yes\n");
        // The file can still be deleted at the end, since that takes rights on its folder and not
        // on the file.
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
    const std::string complaint = saveSettings(folder, {.scale = 3});
    // rfind from position 0 checks that the complaint begins with this text. The reason in the
    // brackets is left open.
    EXPECT_EQ(complaint.rfind("cannot save the settings to " + blocked.string() + " (", 0), 0U) << complaint;
    EXPECT_EQ(complaint.find('\n'), std::string::npos);
    EXPECT_EQ(read(folder / "shellduel"), "in the way");

    // A folder where the file should be: it cannot be read, and nothing is put beside it.
    const fs::path other = folder / "other";
    // The inner folder marks the outer one: finding it afterwards shows that the save did not
    // replace or empty what stood in its way.
    fs::create_directories(settingsFile(other) / "inside");
    EXPECT_EQ(saveSettings(other, {.scale = 3}), "cannot save the settings to " +
                                                     settingsFile(other).string() +
                                                     " (it cannot be read: it is a folder)");
    EXPECT_TRUE(fs::is_directory(settingsFile(other) / "inside"));
    EXPECT_EQ(names(settingsFile(other).parent_path()), std::vector<std::string>{"settings.conf"});

    if (geteuid() != 0) {
        // A folder the player may not write: the old file stays as it was.
        const fs::path locked = folder / "locked";
        const fs::path file = settingsFile(locked);
        write(file, "mute = yes\n");
        // The folder can be entered and listed but takes no new names, while the file in it keeps
        // its own rights. A save that wrote straight into the old file would get through, so the
        // refusal expected here rests on the folder.
        fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(saveSettings(locked, {.mute = false}),
                  "cannot save the settings to " + file.string() + " (Permission denied)");
        // The rights must come back before the test ends, because TearDown resets those of the top
        // folder alone and could not delete the file in this one. The check above is an EXPECT, so
        // this line runs even when it fails.
        fs::permissions(file.parent_path(), fs::perms::owner_all);
        EXPECT_EQ(read(file), "mute = yes\n");

        // A file that cannot be read is not replaced by one that forgets what it held.
        fs::permissions(file, fs::perms::owner_write);
        EXPECT_EQ(saveSettings(locked, {.scale = 2}),
                  "cannot save the settings to " + file.string() + " (it cannot be read: Permission denied)");
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(read(file), "mute = yes\n");
    }
}

TEST_F(SettingsFileTest, ThePicturesFolderOnlyWhenItExists) {
    const fs::path home = folder / "home";
    // The three steps build on one another: no user-dirs.dirs, then a folder named but absent,
    // then the same folder made. Creating Pictures any earlier would leave the middle step
    // untested.
    const fs::path config = home / ".config";
    EXPECT_FALSE(picturesFolder(config, home).has_value());  // no user-dirs.dirs
    write(config / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    EXPECT_FALSE(picturesFolder(config, home).has_value());  // named but not there
    fs::create_directories(home / "Pictures");
    EXPECT_EQ(picturesFolder(config, home), home / "Pictures");
}

// Unlike picturesFolder, screenshotFolder has an answer in every case here: the named folder if it
// exists, else the home folder if that exists, else an empty path. The home comes as a C string
// that may be null.
TEST_F(SettingsFileTest, PicturesGoWhereTheDesktopsOwnToolSaysTheFolderIs) {
    const fs::path home = folder / "home";
    const fs::path config = home / ".config";
    fs::create_directories(config);
    // None named: the home folder, as xdg-user-dir answers then.
    EXPECT_EQ(screenshotFolder(config, home.c_str()), home);
    EXPECT_EQ(screenshotFolder(std::nullopt, home.c_str()), home);
    // Named but not there: the home folder too.
    write(config / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(screenshotFolder(config, home.c_str()), home);
    fs::create_directories(home / "Bilder");
    EXPECT_EQ(screenshotFolder(config, home.c_str()), home / "Bilder");
    // No home, or one that is not there: the current folder.
    EXPECT_EQ(screenshotFolder(config, nullptr), fs::path());
    // An empty path joined with a file name is just that name, which is how it stands for the
    // current folder. An empty home is treated like a null one, even with a configuration folder
    // at hand.
    EXPECT_EQ(screenshotFolder(config, ""), fs::path());
    EXPECT_EQ(screenshotFolder(std::nullopt, (folder / "gone").c_str()), fs::path());
}

}  // namespace
}  // namespace app
