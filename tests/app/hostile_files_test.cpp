// Headless runs given files that cannot be read or written, one file for two roles, or a signal:
// each says so in one line, ends with the right status, and spoils nothing it did not create.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_text.h"

namespace {

namespace fs = std::filesystem;

using test_support::readFile;
using test_support::writeFile;

// The newlines are dropped, so "a\nb" and "a\nb\n" both give two lines. A caller that must know
// whether the last line was finished has to look at the text's last character itself.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// Answers the start-up questions, then has the computer sides play `battles` battles.
std::string keysOfComputerBattles(int battles) {
    // Three start-up answers, the second an empty line. For 2 battles one "Y" and the closing "N"
    // follow.
    std::string keys = "1\n\nN\n";
    for (int i = 1; i < battles; ++i) {
        keys += "Y\n";
    }
    return keys + "N\n";
}

// Every line but a last one cut short is a whole log line, and there is at least one.
void expectWholeLogLines(const std::string& log) {
    // A failed ASSERT in a helper like this one returns from the helper only; the test that called
    // it goes on.
    std::vector<std::string> all = lines(log);
    ASSERT_FALSE(all.empty());
    // Having at least one line proves that the text is not empty, which back() needs.
    if (log.back() != '\n') {
        all.pop_back();
    }
    ASSERT_FALSE(all.empty()) << "not one whole line";
    for (const std::string& line : all) {
        EXPECT_TRUE(line.starts_with("{\"event\":\"") && line.ends_with("}")) << line.substr(0, 80);
    }
}

// What a case leaves in its folder, checked after the run.
using Check = std::function<void(const fs::path& folder)>;

// One row of the table: setUp fills the case's folder, the command runs there, and then the
// status, the error line and the files left behind are checked in that order. An empty message
// means that standard error must stay empty.
struct HostileRun {
    const char* name;
    std::function<void(const fs::path& folder)> setUp;
    // A shell command; PROGRAM stands for the program, and the folder of the case is the current one.
    std::string command;
    int status;
    std::string message;  // words of the one line on standard error
    Check after;
};

// GoogleTest finds this by its name and argument type and prints the case's name in its reports
// instead of the raw bytes of the struct.
void PrintTo(const HostileRun& c, std::ostream* out) {
    *out << c.name;
}

// Has the signature of both setUp and after, so it can fill either place in a row.
void nothing(const fs::path& /*folder*/) {}

void keysOfTwoBattles(const fs::path& folder) {
    writeFile(folder / "keys.txt", keysOfComputerBattles(2));
}

void keysAndAnOldPicture(const fs::path& folder) {
    keysOfTwoBattles(folder);
    // Plain words and no real image, so a later look at the content tells at once whether the file
    // was replaced.
    writeFile(folder / "picture.png", "old picture");
}

void keysAndALinkToAnOldPicture(const fs::path& folder) {
    keysAndAnOldPicture(folder);
    // The target is relative and is resolved from the link's own folder, so the link leads to the
    // picture beside it.
    fs::create_symlink("picture.png", folder / "link.png");
}

// A header, a time and one entry, so that the run with this file has a proper record to refuse for
// its shared name and not for its content.
const std::string kRecord = "shellduel-record 1\ntime 12:00:07\n0 1\n";

void aRecord(const fs::path& folder) {
    writeFile(folder / "game.rec", kRecord);
}

void unchangedKeys(const fs::path& folder) {
    EXPECT_EQ(readFile(folder / "keys.txt"), keysOfComputerBattles(2));
}

// Checks the content of the old picture and then the whole list of names in the folder, so any
// extra file fails the case whatever it is called.
void theOldPictureAlone(const fs::path& folder) {
    EXPECT_EQ(readFile(folder / "picture.png"), "old picture");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    // "errors" is made by the test itself, through the redirection around the command.
    const std::vector<std::string> kept = {"errors", "keys.txt", "picture.png"};
    std::vector<std::string> expected = kept;
    if (fs::is_symlink(folder / "link.png")) {
        expected = {"errors", "keys.txt", "link.png", "picture.png"};
    }
    EXPECT_EQ(names, expected) << "a temporary file was left behind";
}

// Looks at the link itself as well as through it: reading link.png alone could not tell a kept
// link from a regular file put in its place.
void theLinkAndItsOldPicture(const fs::path& folder) {
    EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
    EXPECT_EQ(fs::read_symlink(folder / "link.png"), "picture.png");
    theOldPictureAlone(folder);
}

void theLinkToANewPicture(const fs::path& folder) {
    EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
    // A PNG file starts with the byte 0x89 and the letters PNG, while the old content started with
    // "old ", so this shows that the linked file was really rewritten.
    EXPECT_EQ(readFile(folder / "picture.png").substr(0, 4), "\x89PNG");
}

void aLogCutShort(const fs::path& folder) {
    const std::string log = readFile(folder / "log.jsonl");
    // Shells differ in the block size of ulimit -f: 16 blocks are 8192 bytes at 512 each and 16384
    // at 1024. The upper bound allows for both, and the lower one lies under both.
    EXPECT_LE(log.size(), 16U * 1024U);
    EXPECT_GE(log.size(), 4096U) << "the log stopped before the limit";
    expectWholeLogLines(log);
}

void aRecordCutShort(const fs::path& folder) {
    const std::string record = readFile(folder / "game.rec");
    std::vector<std::string> all = lines(record);
    // The header, the time and at least one entry, even if that last one was cut.
    ASSERT_GE(all.size(), 3U);
    EXPECT_EQ(all[0], "shellduel-record 1");
    if (record.back() != '\n') {
        all.pop_back();
    }
    // Entries start at index 2, after the header and the time. Each needs the space that parts its
    // time from what was typed; a last line with no newline was dropped above, as the cut may have
    // come before its space.
    for (std::size_t i = 2; i < all.size(); ++i) {
        EXPECT_NE(all[i].find(' '), std::string::npos) << all[i];
    }
}

void theRecordUnchanged(const fs::path& folder) {
    EXPECT_EQ(readFile(folder / "game.rec"), kRecord);
}

// The names in the folder, sorted, with the errors file of the case left out.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "errors") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kOldLog = "{\"event\":\"battle\",\"old\":true}\n";

void keysAndAnOldLogAndRecord(const fs::path& folder) {
    keysOfTwoBattles(folder);
    writeFile(folder / "good.log", kOldLog);
    writeFile(folder / "game.rec", kRecord);
}

void theOldLogAndRecordAlone(const fs::path& folder) {
    EXPECT_EQ(readFile(folder / "good.log"), kOldLog);
    EXPECT_EQ(readFile(folder / "game.rec"), kRecord);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"game.rec", "good.log", "keys.txt"}))
        << "a temporary file was left behind";
}

// Nothing was played: no log was started.
void nothingPlayed(const fs::path& folder) {
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"keys.txt"});
}

// The other files of a run whose log failed were finished, and no temporary file is left.
void theTextAndSoundFinished(const fs::path& folder) {
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"keys.txt", "status", "t.txt", "w.wav"}));
    EXPECT_EQ(readFile(folder / "w.wav").substr(0, 4), "RIFF");
    EXPECT_FALSE(readFile(folder / "t.txt").empty());
}

// A record cut in the middle of its last line, read from a pipe: the whole lines play, the cut
// one is not fired, and nothing else is typed.
const std::string kCutRecord = "shellduel-record 1\ntime 12:00:07\n0 1\n0 \n0 N\n3 45,1";

void aCutRecord(const fs::path& folder) {
    writeFile(folder / "game.rec", kCutRecord);
}

void noShotFired(const fs::path& folder) {
    const std::string log = readFile(folder / "log.jsonl");
    EXPECT_NE(log.find("\"event\":\"battle\""), std::string::npos) << log;
    EXPECT_EQ(log.find("\"event\":\"turn\""), std::string::npos) << "the cut line was fired";
}

// Gives each case an empty folder of its own and removes it afterwards, also when an ASSERT ended
// the test early.
class HostileRunTest : public ::testing::TestWithParam<HostileRun> {
protected:
    void SetUp() override {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        folder = fs::path(::testing::TempDir()) / ("hostile_files_" + std::to_string(getpid()) + "_" + test);
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_P(HostileRunTest, SaysSoInOneLineWithItsStatus) {
    const HostileRun& c = GetParam();
    c.setUp(folder);
    std::string command = c.command;
    // The single quotes let the path of the program contain spaces once it stands in the shell
    // command.
    const std::string program = std::string("'") + SHELLDUEL_PROGRAM + "'";
    // A command may name the program more than once, so the search repeats until no placeholder is
    // left; 7 is the length of the word PROGRAM.
    for (std::size_t at; (at = command.find("PROGRAM")) != std::string::npos;) {
        command.replace(at, 7, program);
    }
    // The braces put every command of a case under one redirection, so the shell's own complaints
    // land in the errors file too and would break the one-line rule. They run in the same shell,
    // so an "exit" inside a case sets the status seen below.
    const std::string shell = "cd '" + folder.string() + "' && { " + command + "; } 2>errors";
    const int status = std::system(shell.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const std::vector<std::string> errors = lines(readFile(folder / "errors"));
    if (c.message.empty()) {
        // The streamed part is evaluated only when the check fails, that is when there is a first
        // line to show.
        EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
        ASSERT_EQ(errors.size(), 1U) << readFile(folder / "errors");
        EXPECT_TRUE(errors[0].starts_with("shellduel: ")) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
    // Reached only if the ASSERTs above held, so the files are not judged after a run that was
    // killed or that printed the wrong number of lines.
    c.after(folder);
}

// Ends with a space so that a row can add its options directly. The fixed time and the computer
// sides leave nothing to chance or to a player.
const std::string kRun = "PROGRAM --headless --keys keys.txt --computer both --time 12:00:07 ";
// The file size limit stands for a disk that fills up: 16 blocks of 512 bytes, with the signal
// that would end the program ignored so that the write itself fails.
const std::string kSmallDisk = "trap '' XFSZ; ulimit -f 16; ";
// A single block, for output that would still fit under the larger limit. The record case also
// plays 60 battles to outgrow it.
const std::string kTinyDisk = "trap '' XFSZ; ulimit -f 1; ";

// The run on a disk with no room at all: no file may grow by a byte. Its messages and its status
// go out through pipes, which the limit does not touch.
std::string onAFullDisk(const std::string& run) {
    return "exit $( { ( trap '' XFSZ; ulimit -f 0; " + run +
           "; echo $? >&4 ) 2>&1 >/dev/null | cat >&2; } 4>&1 )";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileRunTest,
    ::testing::Values(
        HostileRun{"ReplayOfAFolder", nothing, "mkdir folder; PROGRAM --headless --replay folder", 2,
                   "cannot read the game record folder: cannot be read: Is a directory", nothing},
        HostileRun{"ACutRecordFromAPipe", aCutRecord,
                   "cat game.rec | PROGRAM --headless --replay /dev/stdin --log log.jsonl", 2,
                   "game record /dev/stdin: line 6: cut short", noShotFired},
        HostileRun{"LogToAClosedStandardError", keysOfTwoBattles, kRun + "--log /dev/stderr 2>&-", 0, "",
                   unchangedKeys},
        HostileRun{"TextToAClosedStandardOutput", keysOfTwoBattles, kRun + "--text-dump /dev/stdout >&-", 0,
                   "", unchangedKeys},
        HostileRun{"ARefusedRecordKeepsTheOldLog", keysAndAnOldLogAndRecord,
                   kRun + "--log good.log --record nodir/r.rec", 1,
                   "game record nodir/r.rec: No such file or directory", theOldLogAndRecordAlone},
        HostileRun{"AFullDiskKeepsTheOldLogAndRecord", keysAndAnOldLogAndRecord,
                   onAFullDisk(kRun + "--log good.log --record game.rec"), 1,
                   "game record game.rec: File too large", theOldLogAndRecordAlone},
        HostileRun{"ALogThatCannotBeOpened", keysOfTwoBattles, kRun + "--log nodir/log.jsonl", 1,
                   "game log nodir/log.jsonl: No such file or directory", nothingPlayed},
        HostileRun{"ATextDumpIsCheckedBeforeThePlay", keysOfTwoBattles,
                   kRun + "--log log.jsonl --text-dump nodir/t.txt", 1,
                   "text dump nodir/t.txt: No such file or directory", nothingPlayed},
        HostileRun{"AScreenshotIsCheckedBeforeThePlay", keysOfTwoBattles,
                   kRun + "--log log.jsonl --screenshot nodir/p.png", 1,
                   "screenshot nodir/p.png: No such file or directory", nothingPlayed},
        HostileRun{"LogIntoAPipeThatClosesBesideOtherFiles",
                   [](const fs::path& folder) { writeFile(folder / "keys.txt", keysOfComputerBattles(20)); },
                   "{ " + kRun +
                       "--log /dev/stdout --wav w.wav --text-dump t.txt; echo $? >status; } | head -c 1000 "
                       ">/dev/null; exit $(cat status)",
                   1, "game log /dev/stdout: Broken pipe", theTextAndSoundFinished},
        HostileRun{"LogToAFullDevice", keysOfTwoBattles, kRun + "--log /dev/full", 1, "game log /dev/full",
                   nothing},
        HostileRun{"RecordToAFullDevice", keysOfTwoBattles, kRun + "--record /dev/full", 1,
                   "game record /dev/full", nothing},
        HostileRun{"SoundToAFullDevice", keysOfTwoBattles, kRun + "--wav /dev/full", 1, "sound /dev/full",
                   nothing},
        HostileRun{"TextToAFullDevice", keysOfTwoBattles, kRun + "--text-dump /dev/full", 1,
                   "text dump /dev/full", nothing},
        HostileRun{"PictureToAFullDevice", keysOfTwoBattles, kRun + "--screenshot /dev/full", 1,
                   "screenshot /dev/full", nothing},
        HostileRun{"LogIntoAPipeThatCloses",
                   [](const fs::path& folder) { writeFile(folder / "keys.txt", keysOfComputerBattles(20)); },
                   "trap '' PIPE; { " + kRun +
                       "--log /dev/stdout; echo $? >status; } | head -c 100 >/dev/null; "
                       "exit $(cat status)",
                   1, "game log /dev/stdout", nothing},
        HostileRun{"LogOnAFillingDisk", keysOfTwoBattles, kSmallDisk + kRun + "--log log.jsonl", 1,
                   "game log log.jsonl", aLogCutShort},
        HostileRun{"RecordOnAFillingDisk",
                   [](const fs::path& folder) { writeFile(folder / "keys.txt", keysOfComputerBattles(60)); },
                   kTinyDisk + kRun + "--record game.rec", 1, "game record game.rec", aRecordCutShort},
        HostileRun{"KeysAFolder", nothing, "mkdir folder; PROGRAM --headless --keys folder", 2,
                   "cannot read the keys file folder", nothing},
        HostileRun{"KeysFromAClosedInput", nothing, "PROGRAM --headless --keys - <&-", 2,
                   "cannot read the keys file -", nothing},
        HostileRun{"KeysFromAFolderAsInput", nothing, "mkdir folder; PROGRAM --headless --keys - <folder", 2,
                   "cannot read the keys file -", nothing},
        HostileRun{"KeysAndLogAlike", keysOfTwoBattles, kRun + "--log keys.txt", 2, "name the same file",
                   unchangedKeys},
        HostileRun{"KeysFromInputAndLogAlike", keysOfTwoBattles,
                   "PROGRAM --headless --keys - --log keys.txt <keys.txt", 2, "name the same file",
                   unchangedKeys},
        HostileRun{"ReplayAndLogAlike", aRecord, "PROGRAM --headless --replay game.rec --log game.rec", 2,
                   "name the same file", theRecordUnchanged},
        HostileRun{"KeysAndLogThroughALink", keysOfTwoBattles, "ln -s keys.txt link; " + kRun + "--log link",
                   2, "name the same file", unchangedKeys},
        HostileRun{"LogAndRecordThroughALinkToANewFile", keysOfTwoBattles,
                   "ln -s new.txt link; " + kRun + "--log new.txt --record link", 2, "name the same file",
                   [](const fs::path& folder) { EXPECT_FALSE(fs::exists(folder / "new.txt")); }},
        HostileRun{"DevicesMayTakeManyRoles", keysOfTwoBattles,
                   kRun + "--log /dev/null --record /dev/null --wav /dev/null --text-dump /dev/null", 0, "",
                   nothing},
        HostileRun{"AFailedPictureKeepsTheFileItWouldReplace", keysAndAnOldPicture,
                   kTinyDisk + kRun + "--screenshot picture.png", 1, "screenshot picture.png",
                   theOldPictureAlone},
        HostileRun{"AFailedPictureKeepsALinkAndItsFile", keysAndALinkToAnOldPicture,
                   kTinyDisk + kRun + "--screenshot link.png", 1, "screenshot link.png",
                   theLinkAndItsOldPicture},
        HostileRun{"APictureThroughALinkKeepsTheLink", keysAndALinkToAnOldPicture,
                   kRun + "--screenshot link.png", 0, "", theLinkToANewPicture},
        HostileRun{"AFailedSoundFileKeepsTheFileItWouldReplace", keysAndAnOldPicture,
                   kSmallDisk + kRun + "--wav picture.png", 1, "sound picture.png", theOldPictureAlone}),
    [](const ::testing::TestParamInfo<HostileRun>& param) { return std::string(param.param.name); });

// A device node of the test's own (the full device's numbers) that a failed picture must leave.
TEST(HostileFiles, AFailedPictureLeavesTheDeviceItWasWrittenTo) {
    const fs::path folder =
        fs::path(::testing::TempDir()) / ("hostile_files_node_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path node = folder / "full";
    // Making a device node usually needs special rights, so a refusal skips the test instead of
    // failing it. The folder goes first, because the skip returns at once.
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        fs::remove_all(folder);
        GTEST_SKIP() << "no device node can be made here";
    }
    // One answer is enough: the run ends when its keys run out, and the picture is written then.
    writeFile(folder / "keys.txt", "1\n");
    const std::string command = std::string("'") + SHELLDUEL_PROGRAM + "' --headless --keys '" +
                                (folder / "keys.txt").string() + "' --screenshot '" + node.string() +
                                "' 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    // Zeroed so that the type check below also fails, instead of reading garbage, when lstat finds
    // nothing. lstat looks at the name itself and would not follow a link put there.
    struct stat after {};
    EXPECT_EQ(::lstat(node.c_str(), &after), 0) << "the device node was removed";
    // The name alone is not enough: a regular file put in the node's place would pass the check
    // above and fail here.
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    fs::remove_all(folder);
}

// Whether the process has a handler for the signal, as the system shows it.
bool catches(pid_t process, int signal) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigCgt:")) {
            // The label "SigCgt:" is 7 characters long; stoull skips the blank after it and reads
            // the mask as hexadecimal.
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            // Signal n has bit n - 1: SIGINT, 2, is bit 1 and SIGTERM, 15, is bit 14, so a process
            // that catches just these two shows 4002.
            return ((mask >> (signal - 1)) & 1U) != 0;
        }
    }
    // Also the answer when the process is gone and its status file cannot be opened.
    return false;
}

// The status the process ends with; one that has not ended within 20 s is killed, and then it
// reads as ended by that signal.
int endOf(pid_t process) {
    // The steady clock does not jump when the system time is set, so the limit stays 20 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    // With WNOHANG the call returns 0 as long as the child is running, so the loop can watch the
    // deadline between looks.
    while (::waitpid(process, &status, WNOHANG) == 0) {
        // After the kill a second wait, this time a blocking one, collects the child, so no dead
        // process is left and the status is filled in.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(process, SIGKILL);
            ::waitpid(process, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

// Starts the program with the arguments, `signal` at the system's default however this test runs
// (in the background it may be ignored), and standard input from `input` when one is given. The
// process, or -1 when it could not be started.
pid_t spawnProgram(std::vector<std::string> arguments, int signal, int input = -1) {
    arguments.insert(arguments.begin(), SHELLDUEL_PROGRAM);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? child : -1;
}

// The parameter is the number of the signal to send.
class StopSignal : public ::testing::TestWithParam<int> {};

// A long run stopped by the signal ends with 128 + its number and leaves whole log lines.
TEST_P(StopSignal, EndsTheRunInGoodOrder) {
    const int signal = GetParam();
    const fs::path folder =
        fs::path(::testing::TempDir()) /
        ("hostile_files_signal_" + std::to_string(getpid()) + "_" + std::to_string(signal));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path keys = folder / "keys.txt";
    const fs::path log = folder / "log.jsonl";
    writeFile(keys, keysOfComputerBattles(100000));

    const fs::path text = folder / "t.txt";
    const fs::path sound = folder / "w.wav";
    // The program gets the signal as it would from a terminal.
    const pid_t child =
        spawnProgram({"--headless", "--keys", keys.string(), "--computer", "both", "--time", "12:00:07",
                      "--log", log.string(), "--text-dump", text.string(), "--wav", sound.string()},
                     signal);
    ASSERT_GT(child, 0);
    // Stops it well inside its battles, once its log has grown past a few lines.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto logSize = [&log]() {
        std::error_code missing;
        const std::uintmax_t size = fs::file_size(log, missing);
        return missing ? 0 : size;
    };
    while (logSize() < 100000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, signal);
    const int status = endOf(child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal, not by itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    const std::string logText = readFile(log);
    ASSERT_FALSE(logText.empty());
    EXPECT_EQ(logText.back(), '\n') << "the last log line was cut short";
    expectWholeLogLines(logText);
    // The picture of the screen and the sound are finished too, and no temporary file is left.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"keys.txt", "log.jsonl", "t.txt", "w.wav"}));
    EXPECT_FALSE(readFile(text).empty());
    EXPECT_EQ(readFile(sound).substr(0, 4), "RIFF");
    fs::remove_all(folder);
}

// A run waiting for its first keys on a pipe that stays open stops as well, with nothing written.
TEST_P(StopSignal, EndsARunWaitingForKeys) {
    const int signal = GetParam();
    int keys[2];
    ASSERT_EQ(::pipe(keys), 0);
    const pid_t child = spawnProgram({"--headless", "--keys", "-"}, signal, keys[0]);
    ::close(keys[0]);
    ASSERT_GT(child, 0);
    // Once the program catches the signal, it is waiting for keys or about to.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!catches(child, signal) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, signal);
    const int status = endOf(child);
    ::close(keys[1]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal, not by itself";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
}

INSTANTIATE_TEST_SUITE_P(Table, StopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGINT    ? "Interrupt"
                                                : param.param == SIGTERM ? "Terminate"
                                                                         : "Hangup");
                         });

}  // namespace

// A folder of the test's own, removed at its end.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        folder = fs::path(::testing::TempDir()) / ("hostile_files_" + std::to_string(getpid()) + "_" + test);
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Starts the program with the arguments, with SIGTERM as the system has it by default.
    static pid_t start(std::vector<std::string> arguments) {
        return spawnProgram(std::move(arguments), SIGTERM);
    }

    fs::path folder;
};

using AStalledPipe = ScratchFolder;

// The sound goes into a pipe whose reader has stopped reading: the run is blocked writing it, and
// a termination still ends it within a second, saying that the sound could not be written.
TEST_F(AStalledPipe, DoesNotHoldOffAStopSignal) {
    const fs::path pipe = folder / "sound";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    writeFile(folder / "keys.txt", keysOfComputerBattles(50));
    // Holds the pipe open for reading, and reads nothing.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
    const pid_t child = start({"--headless", "--keys", (folder / "keys.txt").string(), "--computer", "both",
                               "--time", "12:00:07", "--wav", pipe.string()});
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int waiting = 0;
    while (std::chrono::steady_clock::now() < deadline && ::ioctl(reader, FIONREAD, &waiting) == 0 &&
           waiting < capacity) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(waiting, capacity) << "the pipe never filled";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto stopped = std::chrono::steady_clock::now();
    ::kill(child, SIGTERM);
    const int status = endOf(child);
    const auto took = std::chrono::steady_clock::now() - stopped;
    ::close(reader);
    ASSERT_TRUE(WIFEXITED(status)) << "still blocked in its write";
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    // The stalled write gives up half a second after the stop; the rest is room for a busy machine.
    EXPECT_LT(took, std::chrono::seconds(2));
}

struct Output {
    const char* option;
    const char* what;  // as the message names it
};

void PrintTo(const Output& output, std::ostream* out) {
    *out << output.option;
}

std::string nameOf(const ::testing::TestParamInfo<Output>& info) {
    std::string name;
    for (const char* c = info.param.option + 2; *c != '\0'; ++c) {
        if (*c != '-') {
            name += *c;
        }
    }
    return name;
}

class EveryOutput : public ScratchFolder, public ::testing::WithParamInterface<Output> {
protected:
    // Runs the program in the folder on two computer battles, with the output at `name`; its
    // standard error goes to the file "errors" beside the folder.
    int runWith(const std::string& name, const std::string& before = "") const {
        const std::string command = "cd '" + folder.string() + "' && " + before + "'" + SHELLDUEL_PROGRAM +
                                    "' --headless --keys keys.txt --computer both --time 12:00:07 " +
                                    GetParam().option + " '" + name + "' 2>'" + errors().string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path errors() const { return folder.string() + ".errors"; }
    void TearDown() override {
        fs::remove(errors());
        ScratchFolder::TearDown();
    }
};

// A file the user may not write is refused before the game starts, as writing it in place would
// be, and stays as it was. Run by the administrator, the program runs as nobody, and the file is
// the administrator's.
TEST_P(EveryOutput, RefusesAFileTheUserMayNotWrite) {
    keysOfTwoBattles(folder);
    writeFile(folder / "old", "old");
    fs::permissions(folder / "old", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(folder, fs::perms::all);
    std::string asUser;
    if (::geteuid() == 0) {
        if (std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true") != 0 ||
            ::access(SHELLDUEL_PROGRAM, X_OK) != 0) {
            GTEST_SKIP() << "cannot run the program as another user here";
        }
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    EXPECT_EQ(runWith("old", asUser), 1);
    const std::string message = readFile(errors());
    EXPECT_NE(message.find(std::string("cannot write the ") + GetParam().what + " old: Permission denied"),
              std::string::npos)
        << message;
    EXPECT_EQ(readFile(folder / "old"), "old");
    EXPECT_EQ(fs::status(folder / "old").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"keys.txt", "old"}));
}

// A name as long as the folder takes is written, though a hidden name beside it would be longer.
TEST_P(EveryOutput, WritesAFileOfTheLongestName) {
    keysOfTwoBattles(folder);
    const std::string longest(static_cast<std::size_t>(::pathconf(folder.c_str(), _PC_NAME_MAX)), 'n');
    EXPECT_EQ(runWith(longest), 0) << readFile(errors());
    EXPECT_GT(fs::file_size(folder / longest), 0U);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"keys.txt", longest}));
}

INSTANTIATE_TEST_SUITE_P(Table, EveryOutput,
                         ::testing::Values(Output{"--text-dump", "text dump"},
                                           Output{"--screenshot", "screenshot"}, Output{"--wav", "sound"},
                                           Output{"--log", "game log"}, Output{"--record", "game record"}),
                         nameOf);

using AKilledRun = ScratchFolder;

// A run killed where it stands leaves its log, and no temporary file of the outputs it had not
// finished, where the folder's system has unnamed files.
TEST_F(AKilledRun, LeavesNoTemporaryFile) {
    const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) {
        GTEST_SKIP() << "no unnamed files in " << folder;
    }
    ::close(probe);
    writeFile(folder / "keys.txt", keysOfComputerBattles(100000));
    const fs::path log = folder / "log.jsonl";
    const pid_t child =
        start({"--headless", "--keys", (folder / "keys.txt").string(), "--computer", "both", "--time",
               "12:00:07", "--log", log.string(), "--wav", (folder / "w.wav").string(), "--text-dump",
               (folder / "t.txt").string(), "--screenshot", (folder / "p.png").string()});
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto logSize = [&log]() {
        std::error_code missing;
        const std::uintmax_t size = fs::file_size(log, missing);
        return missing ? 0 : size;
    };
    while (logSize() < 100000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"keys.txt", "log.jsonl"}));
}
