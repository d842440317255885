// The program's options.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "machine/clock.h"

namespace app {
namespace {

// Feeds made-up command lines to parseCommandLine() and checks what comes back: the fields it
// filled, the status, and the words on both output streams. Every test goes through parse(), which
// bundles these results in this struct. An accepted line leaves the status empty, help and version
// give 0, and a refusal gives 2. Single tests look at the fields; of the tables, some check
// refusals by status and shape, others by their exact words or the option they name.
struct Parsed {
    std::optional<int> status;
    CommandLine options;
    std::string out;
    std::string err;
};

// Puts the program's name in front, as main() would get it, and runs the parser with both streams
// captured. The array has 32 places and the copy checks nothing, so a case may hold at most 30
// arguments if a null pointer is still to follow the last one.
Parsed parse(const std::vector<const char*>& options) {
    std::array<const char*, 32> arguments{"shellduel"};
    std::copy(options.begin(), options.end(), arguments.begin() + 1);
    Parsed parsed;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The count includes the program's name, hence the + 1: for {"--time", "noon"} it is 3. The
    // places after the last argument are null from the array's initialisation.
    parsed.status = parseCommandLine(static_cast<int>(options.size() + 1), arguments.data(), parsed.options);
    // Both captures have to end here, since GoogleTest allows one capture of a stream at a time
    // and many tests call parse() several times in a row.
    parsed.out = ::testing::internal::GetCapturedStdout();
    parsed.err = ::testing::internal::GetCapturedStderr();
    return parsed;
}

// It takes two command lines to reach all these fields, because the window's options (--scale,
// --fullscreen, --no-aspect, --mute) are refused in a headless run and the picture, text and sound
// files are refused in the window. --log goes with either, so it appears in both.
TEST(CommandLine, EveryOptionReachesItsField) {
    const Parsed parsed =
        parse({"--headless", "--keys", "-", "--time", "23:59:01", "--monochrome", "--screenshot", "a.png",
               "--text-dump", "a.txt", "--wav", "a.wav", "--log", "a.log"});
    // The tests stop here if the line was refused, since the fields would then mean nothing; the
    // refusal's own words are printed with the failure.
    ASSERT_FALSE(parsed.status.has_value()) << parsed.err;
    const CommandLine& c = parsed.options;
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.keysFile, "-");
    EXPECT_EQ(c.time, "23:59:01");
    EXPECT_TRUE(c.monochrome);
    EXPECT_EQ(c.screenshotFile, "a.png");
    EXPECT_EQ(c.textDumpFile, "a.txt");
    EXPECT_EQ(c.wavFile, "a.wav");
    EXPECT_EQ(c.logFile, "a.log");
    EXPECT_TRUE(parsed.err.empty());

    const Parsed window = parse({"--scale", "3", "--fullscreen", "--no-aspect", "--mute", "--log", "b.log"});
    ASSERT_FALSE(window.status.has_value()) << window.err;
    EXPECT_FALSE(window.options.headless);
    EXPECT_EQ(window.options.scale, 3);
    EXPECT_TRUE(window.options.fullscreen);
    EXPECT_TRUE(window.options.noAspect);
    EXPECT_TRUE(window.options.mute);
    EXPECT_EQ(window.options.logFile, "b.log");
}

// With no options at all the line is still accepted. The scale of 0 can only mean that none was
// given, as --scale itself takes 1 to 16, and the time stays empty because neither a record nor a
// host needs it fixed at the start.
TEST(CommandLine, NothingGivenMeansAWindowWithDefaults) {
    const Parsed parsed = parse({});
    ASSERT_FALSE(parsed.status.has_value());
    EXPECT_FALSE(parsed.options.headless);
    EXPECT_FALSE(parsed.options.time.has_value());
    EXPECT_EQ(parsed.options.scale, 0);
    EXPECT_FALSE(parsed.options.monochrome);
    EXPECT_FALSE(parsed.options.acceleratedRenderer);
    EXPECT_TRUE(parse({"--renderer", "accelerated"}).options.acceleratedRenderer);
    EXPECT_FALSE(parse({"--renderer", "plain"}).options.acceleratedRenderer);
}

// One row for the computer's sides: the arguments, which sides it should play, and the skill
// expected for each side, also for a side it does not play.
struct ComputerCase {
    std::vector<const char*> arguments;
    bool left;
    bool right;
    int leftSkill;
    int rightSkill;
};

class ComputerSides : public ::testing::TestWithParam<ComputerCase> {};

// All four fields are checked in each row, so an option that spilled over to the other side would
// show.
TEST_P(ComputerSides, ReachTheirFields) {
    const ComputerCase& c = GetParam();
    const Parsed parsed = parse(c.arguments);
    ASSERT_EQ(parsed.status, std::nullopt) << parsed.err;
    EXPECT_EQ(parsed.options.computerLeft, c.left);
    EXPECT_EQ(parsed.options.computerRight, c.right);
    EXPECT_EQ(parsed.options.skillLeft, c.leftSkill);
    EXPECT_EQ(parsed.options.skillRight, c.rightSkill);
}

// The skill is 3 for both sides unless given. A single number sets both, so "--skill 1" gives 1
// and 1 even with the computer on the right only; a pair is read left first, so "5,2" gives 5 to
// the left and 2 to the right.
INSTANTIATE_TEST_SUITE_P(
    Table, ComputerSides,
    ::testing::Values(ComputerCase{{}, false, false, 3, 3},
                      ComputerCase{{"--computer", "left"}, true, false, 3, 3},
                      ComputerCase{{"--computer", "right", "--skill", "1"}, false, true, 1, 1},
                      ComputerCase{{"--computer", "both", "--skill", "5,2"}, true, true, 5, 2}));

// A time given with --record is kept as it is. Without one the parser fills the time in itself, so
// that the record and the run share a single reading of the clock.
TEST(CommandLine, ARecordedRunReadsItsTimeOfDayOnce) {
    const Parsed fixed = parse({"--record", "r.txt", "--time", "10:11:12"});
    EXPECT_EQ(fixed.options.time, "10:11:12");
    const Parsed clock = parse({"--record", "r.txt"});
    ASSERT_TRUE(clock.options.time.has_value());
    // The value depends on when the test runs, so only its form can be checked.
    EXPECT_TRUE(machine::isTimeOfDay(*clock.options.time));
}

// One row for a direct game: the role, address and port expected, and the host's side as a number,
// 1 for the left and 2 for the right.
struct NetworkCase {
    std::vector<const char*> arguments;
    NetworkRole role;
    std::string address;
    std::uint16_t port;
    int hostSide;
};

TEST(CommandLine, WhereToHostOrJoin) {
    // The rows cover the forms of an address. A bare number after --host is a port, so "8000"
    // leaves the address empty; anything else is a host with an optional port, and kDefaultPort
    // stands in when there is none. An IPv6 address needs brackets to part it from its port, and
    // they are taken off: "[::1]:9001" becomes "::1" and 9001. Port 0 is accepted for a host,
    // while the table of bad lines has it refused for a joiner.
    const std::vector<NetworkCase> cases = {
        {{"--host"}, NetworkRole::host, "", kDefaultPort, 1},
        {{"--host", "0"}, NetworkRole::host, "", 0, 1},
        {{"--host", "8000", "--side", "right"}, NetworkRole::host, "", 8000, 2},
        // --host takes the next argument only when it is no option.
        {{"--host", "--side", "right"}, NetworkRole::host, "", kDefaultPort, 2},
        {{"--host="}, NetworkRole::host, "", kDefaultPort, 1},
        {{"--side", "left", "--host", "127.0.0.1:9000"}, NetworkRole::host, "127.0.0.1", 9000, 1},
        {{"--host", "127.0.0.1"}, NetworkRole::host, "127.0.0.1", kDefaultPort, 1},
        {{"--host", "[::1]:9001"}, NetworkRole::host, "::1", 9001, 1},
        {{"--join", "example.org"}, NetworkRole::join, "example.org", kDefaultPort, 1},
        {{"--join", "10.0.0.2:7000"}, NetworkRole::join, "10.0.0.2", 7000, 1},
        {{"--join", "[::1]"}, NetworkRole::join, "::1", kDefaultPort, 1},
        {{"--join", "[fe80::1]:65535"}, NetworkRole::join, "fe80::1", 65535, 1},
    };
    // The last argument labels a failing row, as the rows have no names of their own.
    for (const NetworkCase& c : cases) {
        const Parsed parsed = parse(c.arguments);
        ASSERT_FALSE(parsed.status.has_value()) << c.arguments.back() << ": " << parsed.err;
        EXPECT_EQ(parsed.options.network, c.role) << c.arguments.back();
        EXPECT_EQ(parsed.options.address, c.address) << c.arguments.back();
        EXPECT_EQ(parsed.options.port, c.port) << c.arguments.back();
        EXPECT_EQ(parsed.options.hostSide, c.hostSide) << c.arguments.back();
    }
    // The host's time of day starts the run on both machines: it is read once, here.
    const Parsed host = parse({"--host"});
    ASSERT_TRUE(host.options.time.has_value());
    EXPECT_TRUE(machine::isTimeOfDay(*host.options.time));
    // A joiner's time stays empty, because the host's time starts the run on both machines.
    EXPECT_FALSE(parse({"--join", "h"}).options.time.has_value());
    EXPECT_EQ(parse({"--host", "--peer-timeout", "1000"}).options.peerTimeoutMilliseconds, 1000);
    // Without --peer-timeout a host gets 15000 ms, that is 15 seconds.
    EXPECT_EQ(parse({"--host"}).options.peerTimeoutMilliseconds, 15000);
    // --allow-origin may be repeated, unlike --time or --host, which are refused when a value
    // comes twice. The origins are kept in the order given.
    const Parsed allowing =
        parse({"--host", "--allow-origin", "http://example.org:8320", "--allow-origin", "https://[::1]"});
    // The parentheses around the vector are needed: the preprocessor does not see braces as
    // grouping and would split the macro's arguments at the comma.
    EXPECT_EQ(allowing.options.allowedOrigins,
              (std::vector<std::string>{"http://example.org:8320", "https://[::1]"}));
    EXPECT_TRUE(parse({"--host"}).options.allowedOrigins.empty());
}

// A game through a relay has the same two roles as a direct one, chosen by the room: NEW makes
// this machine the host, a code makes it the one who joins.
TEST(CommandLine, ARoomOnARelay) {
    // One row for a room: the role, the room in capitals, the relay's address and port, and
    // whether the connection to it uses TLS.
    struct RoomCase {
        std::vector<const char*> arguments;
        NetworkRole role;
        std::string room;
        std::string address;
        std::uint16_t port;
        bool secure;
    };
    const std::vector<RoomCase> cases = {
        {{"--room", "NEW", "--relay", "relay.example"}, NetworkRole::host, "NEW", "relay.example", 443, true},
        {{"--room", "new", "--relay", "wss://relay.example:8443"},
         NetworkRole::host,
         "NEW",
         "relay.example",
         8443,
         true},
        {{"--room", "ab2cde", "--relay", "ws://10.0.0.2"},
         NetworkRole::join,
         "AB2CDE",
         "10.0.0.2",
         80,
         false},
        {{"--relay", "ws://[::1]:7651", "--room", "ZZZZZZ"}, NetworkRole::join, "ZZZZZZ", "::1", 7651, false},
    };
    for (const RoomCase& c : cases) {
        const Parsed parsed = parse(c.arguments);
        // The second argument labels the row here, because it differs in each of them.
        ASSERT_FALSE(parsed.status.has_value()) << c.arguments[1] << ": " << parsed.err;
        EXPECT_EQ(parsed.options.network, c.role) << c.arguments[1];
        EXPECT_EQ(parsed.options.room, c.room);
        EXPECT_EQ(parsed.options.address, c.address);
        EXPECT_EQ(parsed.options.port, c.port);
        EXPECT_EQ(parsed.options.relaySecure, c.secure);
    }
    EXPECT_EQ(parse({"--room", "NEW", "--relay", "h", "--ca-file", "ca.pem"}).options.authorities, "ca.pem");
}

// A new option has to be added to this list by hand, as nothing here reads the parser's own
// options. The search takes a name found anywhere in the help, so it proves a mention and not a
// row of its own.
TEST(CommandLine, HelpListsEveryOption) {
    const Parsed parsed = parse({"--help"});
    EXPECT_EQ(parsed.status, 0);
    for (const char* option :
         {"--headless", "--keys",     "--time",         "--monochrome", "--screenshot", "--text-dump",
          "--wav",      "--log",      "--scale",        "--fullscreen", "--no-aspect",  "--mute",
          "--renderer", "--computer", "--skill",        "--record",     "--replay",     "--host",
          "--join",     "--side",     "--allow-origin", "--help",       "--version",    "--room",
          "--relay",    "--ca-file"}) {
        EXPECT_NE(parsed.out.find(option), std::string::npos) << option;
    }
    // --peer-timeout works but is left out of the help on purpose, so finding it there fails the
    // test.
    EXPECT_EQ(parsed.out.find("--peer-timeout"), std::string::npos) << "an option for tests only";
    // And every key of the window.
    for (const char* key : {"F1 ", "F11", "Alt+Enter", "F12", "Ctrl+M", "Ctrl+Q"}) {
        // "F1 " is searched with its blank, since a plain "F1" would also be found inside F11 and
        // F12.
        EXPECT_NE(parsed.out.find(key), std::string::npos) << key;
    }
}

// Looks at the one line of the help that describes each option and wants the choices right after
// the name, as in "--side left|right", with no second list behind them.
TEST(CommandLine, HelpNamesTheChoicesOfAnOptionOnce) {
    const std::string help = parse({"--help"}).out;
    for (const auto& [option, choices] :
         std::vector<std::pair<std::string, std::string>>{{"--renderer", "plain|accelerated"},
                                                          {"--computer", "left|right|both"},
                                                          {"--side", "left|right"}}) {
        // The two blanks before the name and the one after it find the option's own row, not a
        // mention of it in another option's text.
        const std::size_t at = help.find("  " + option + " ");
        ASSERT_NE(at, std::string::npos) << option;
        // Cuts the row out up to its line break. If the row were the last and had no break, find()
        // would give npos and substr() would take all that is left.
        const std::string line = help.substr(at, help.find('\n', at) - at);
        std::string shown = option;
        shown += ' ';
        shown += choices;
        EXPECT_NE(line.find(shown), std::string::npos) << line;
        // Not the list a second time after it, as in "left|right:{left,right}".
        EXPECT_EQ(line.find(choices + ":"), std::string::npos) << line;
        // A brace anywhere in the row would be a sign of the second list, whatever its choices
        // are.
        EXPECT_EQ(line.find('{'), std::string::npos) << line;
    }
}

// The output is compared whole, line break included, so a script that reads the version gets this
// one line and nothing on standard error.
TEST(CommandLine, VersionIsTheNameAndTheProjectVersionOnStandardOutput) {
    const Parsed parsed = parse({"--version"});
    EXPECT_EQ(parsed.status, 0);
    EXPECT_EQ(parsed.out, std::string("shellduel ") + SHELLDUEL_VERSION + "\n");
    EXPECT_EQ(parsed.err, "");
    // It wins over anything else given, as --help does.
    EXPECT_EQ(parse({"--headless", "--version"}).status, 0);
}

// One line to be refused. The name becomes part of the test's name, so within a table it must be
// unique and made of letters and digits.
struct BadCase {
    const char* name;
    std::vector<const char*> arguments;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// BadCase. It prints the case's name in place of the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.name;
}

class BadCommandLineTest : public ::testing::TestWithParam<BadCase> {};

// Holds for any refusal: status 2, nothing on standard output, and a single line on standard error
// that begins with the program's name. The words themselves are left to the tables further down.
TEST_P(BadCommandLineTest, OneLineOnStandardErrorAndStatusTwo) {
    const Parsed parsed = parse(GetParam().arguments);
    EXPECT_EQ(parsed.status, 2);
    EXPECT_EQ(std::count(parsed.err.begin(), parsed.err.end(), '\n'), 1) << parsed.err;
    // rfind() with position 0 can only match at the very start, so a result of 0 means "begins
    // with" and anything else gives npos.
    EXPECT_EQ(parsed.err.rfind("shellduel: ", 0), 0U) << parsed.err;
    EXPECT_TRUE(parsed.out.empty());
}

// The scale rows near the middle would name an allowed size if they were read loosely: "0x10" is
// 16, "1e1" is 10, and "+4", "4.0" and " 4" are all 4. They are refused for their form, as only
// plain digits count. The rows at the end give two options one file, where the one would overwrite
// or mix with the other; "same.txt" and "./same.txt" show that the paths are compared by what they
// point to and not by spelling.
INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLineTest,
    ::testing::Values(
        BadCase{"UnknownOption", {"--colour"}}, BadCase{"StrayArgument", {"extra"}},
        BadCase{"HourOutOfRange", {"--time", "24:00:00"}}, BadCase{"NotATime", {"--time", "noon"}},
        BadCase{"ShortTime", {"--time", "1:02:03"}}, BadCase{"MissingValue", {"--time"}},
        BadCase{"ScaleTooLarge", {"--scale", "17"}}, BadCase{"ScaleZero", {"--scale", "0"}},
        BadCase{"ScaleNotANumber", {"--scale", "big"}}, BadCase{"HeadlessWithoutKeys", {"--headless"}},
        BadCase{"KeysWithoutHeadless", {"--keys", "k.txt"}},
        BadCase{"ScreenshotInTheWindow", {"--screenshot", "end.png"}},
        BadCase{"TextDumpInTheWindow", {"--text-dump", "end.txt"}},
        BadCase{"SoundFileInTheWindow", {"--wav", "end.wav"}},
        BadCase{"ComputerOfNoSide", {"--computer", "middle"}}, BadCase{"SkillTooHigh", {"--skill", "6"}},
        BadCase{"SkillZero", {"--skill", "0"}}, BadCase{"SkillsOfThreeSides", {"--skill", "1,2,3"}},
        BadCase{"SkillNotANumber", {"--skill", "good"}},
        BadCase{"ReplayWithKeys", {"--headless", "--keys", "k.txt", "--replay", "r.txt"}},
        BadCase{"ReplayWithComputer", {"--replay", "r.txt", "--computer", "left"}},
        BadCase{"ReplayOfNoFile", {"--replay", "/nonexistent/record.txt"}},
        BadCase{"HostAndJoin", {"--host", "--join", "h"}}, BadCase{"SideWithoutHost", {"--side", "right"}},
        BadCase{"SideOfJoiner", {"--join", "h", "--side", "left"}},
        BadCase{"SideInTheMiddle", {"--host", "--side", "middle"}},
        BadCase{"PortTooLarge", {"--host", "70000"}}, BadCase{"PortNotANumber", {"--host", "127.0.0.1:web"}},
        BadCase{"JoinPortZero", {"--join", "h:0"}}, BadCase{"JoinWithoutHost", {"--join", ":7000"}},
        BadCase{"JoinIpv6WithoutBrackets", {"--join", "::1:7000"}},
        BadCase{"JoinUnclosedBracket", {"--join", "[::1:7000"}},
        BadCase{"JoinWithTime", {"--join", "h", "--time", "12:00:00"}},
        BadCase{"RoomWithoutRelay", {"--room", "NEW"}}, BadCase{"RelayWithoutRoom", {"--relay", "h"}},
        BadCase{"RoomCodeOfLookAlikes", {"--room", "AB0DE1", "--relay", "h"}},
        BadCase{"RoomCodeTooShort", {"--room", "ABCDE", "--relay", "h"}},
        BadCase{"RoomAndHost", {"--room", "NEW", "--relay", "h", "--host"}},
        BadCase{"RelayPortZero", {"--room", "NEW", "--relay", "h:0"}},
        BadCase{"CaFileOverPlainWs", {"--room", "NEW", "--relay", "ws://h", "--ca-file", "ca.pem"}},
        BadCase{"CaFileWithoutRoom", {"--join", "h", "--ca-file", "ca.pem"}},
        BadCase{"SideOfRoomJoiner", {"--room", "ABCDEF", "--relay", "h", "--side", "left"}},
        BadCase{"HostReplaying", {"--host", "--replay", "r.txt"}},
        BadCase{"HostMonochrome", {"--host", "--monochrome"}},
        BadCase{"ComputerBothOverTheNetwork", {"--join", "h", "--computer", "both"}},
        BadCase{"ComputerOnTheJoinersGun", {"--host", "--computer", "right"}},
        BadCase{"PeerTimeoutTooShort", {"--host", "--peer-timeout", "10"}},
        BadCase{"AllowOriginOfAJoiner", {"--join", "h", "--allow-origin", "http://example.org"}},
        BadCase{"AllowOriginWithoutScheme", {"--host", "--allow-origin", "example.org"}},
        BadCase{"AllowOriginWithAPath", {"--host", "--allow-origin", "http://example.org/game"}},
        BadCase{"ScaleInHexadecimal", {"--scale", "0x10"}}, BadCase{"ScaleWithASign", {"--scale", "+4"}},
        BadCase{"ScaleWithAPoint", {"--scale", "4.0"}}, BadCase{"ScaleWithAnExponent", {"--scale", "1e1"}},
        BadCase{"ScaleWithABlank", {"--scale", " 4"}}, BadCase{"SkillWithoutComputer", {"--skill", "2"}},
        BadCase{"EmptySkill", {"--computer", "left", "--skill", ""}},
        BadCase{"EmptyComputer", {"--computer", ""}},
        BadCase{"ScaleInAHeadlessRun", {"--headless", "--keys", "k.txt", "--scale", "2"}},
        BadCase{"FullscreenInAHeadlessRun", {"--headless", "--keys", "k.txt", "--fullscreen"}},
        BadCase{"SquarePixelsInAHeadlessRun", {"--headless", "--keys", "k.txt", "--no-aspect"}},
        BadCase{"MuteInAHeadlessRun", {"--headless", "--keys", "k.txt", "--mute"}},
        BadCase{"RendererInAHeadlessRun", {"--headless", "--keys", "k.txt", "--renderer", "plain"}},
        BadCase{"RendererOfNoKind", {"--renderer", "opengl"}},
        BadCase{"EmptyKeys", {"--headless", "--keys", ""}}, BadCase{"EmptyLog", {"--log", ""}},
        BadCase{"EmptyRecord", {"--record", ""}}, BadCase{"EmptyReplay", {"--replay", ""}},
        BadCase{"EmptyScreenshot", {"--headless", "--keys", "k.txt", "--screenshot", ""}},
        BadCase{"EmptyTextDump", {"--headless", "--keys", "k.txt", "--text-dump", ""}},
        BadCase{"EmptySoundFile", {"--headless", "--keys", "k.txt", "--wav", ""}},
        BadCase{"LogAndRecordAlike", {"--log", "same.txt", "--record", "same.txt"}},
        BadCase{"LogAndRecordAlikeSpeltApart", {"--log", "same.txt", "--record", "./same.txt"}},
        BadCase{"KeysAndLogAlike", {"--headless", "--keys", "k.txt", "--log", "k.txt"}},
        BadCase{"PictureAndSoundAlike", {"--headless", "--keys", "k.txt", "--screenshot", "o", "--wav", "o"}},
        BadCase{"TextAndRecordAlike",
                {"--headless", "--keys", "k.txt", "--text-dump", "o", "--record", "o"}}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

// The ways an option and its value may be written, each reaching the option's field.
struct FormCase {
    const char* name;
    std::vector<const char*> arguments;
    // Reads one field as text, so that rows about a file name and rows about a flag can share a
    // table and one comparison.
    std::string (*field)(const CommandLine& options);
    std::string expected;
};

class OptionFormTest : public ::testing::TestWithParam<FormCase> {};

// Checks a single field per row; the empty error stream shows that an unusual form is accepted
// without a remark.
TEST_P(OptionFormTest, ReachesItsField) {
    const Parsed parsed = parse(GetParam().arguments);
    ASSERT_EQ(parsed.status, std::nullopt) << parsed.err;
    EXPECT_EQ(GetParam().field(parsed.options), GetParam().expected);
    EXPECT_EQ(parsed.err, "");
}

std::string logFileOf(const CommandLine& options) {
    return options.logFile;
}

std::string keysFileOf(const CommandLine& options) {
    return options.keysFile;
}

// Turns the flag into a word, so a failing row shows "on" or "off" beside the expected text.
std::string monochromeOf(const CommandLine& options) {
    return options.monochrome ? "on" : "off";
}

// A value is split off at the first equals sign only, so "--log=a=b" gives "a=b". A flag may be
// given twice or with nothing after its equals sign and is simply on, while an option that needs a
// value is refused in both cases. "--" with nothing behind it is harmless.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionFormTest,
    ::testing::Values(FormCase{"ValueAfterAnEqualsSign", {"--log=game.log"}, logFileOf, "game.log"},
                      FormCase{"EqualsSignInTheValue", {"--log=a=b"}, logFileOf, "a=b"},
                      FormCase{"DashAsTheValue", {"--headless", "--keys", "-"}, keysFileOf, "-"},
                      // A value that must follow takes the next argument whatever it is.
                      FormCase{"OptionLikeValue", {"--headless", "--keys", "--log"}, keysFileOf, "--log"},
                      FormCase{"FlagWithAnEmptyValue", {"--monochrome="}, monochromeOf, "on"},
                      FormCase{"FlagTwice", {"--monochrome", "--monochrome"}, monochromeOf, "on"},
                      FormCase{"FlagNotGiven", {"--log", "x.log"}, monochromeOf, "off"},
                      FormCase{"DashDashEndsNothingGiven", {"--log", "x.log", "--"}, logFileOf, "x.log"}),
    [](const ::testing::TestParamInfo<FormCase>& param) { return std::string(param.param.name); });

// What the reading of the options ends with: the help, the version, or the first argument that
// cannot be read, in its own words.
struct OutcomeCase {
    const char* name;
    std::vector<const char*> arguments;
    int status;
    // Only the beginning of standard output is compared, so the help can grow without a change
    // here. Empty means that nothing at all may be printed.
    std::string outStart;
    std::string err;
};

class ReadingOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

// Compares the status and the error text exactly, and standard output by its beginning.
TEST_P(ReadingOutcomeTest, StatusAndWords) {
    const OutcomeCase& c = GetParam();
    const Parsed parsed = parse(c.arguments);
    EXPECT_EQ(parsed.status, c.status);
    EXPECT_EQ(parsed.out.substr(0, c.outStart.size()), c.outStart);
    // Needed beside the line above, because an empty beginning matches any output: this makes a
    // refusal that also prints something fail.
    EXPECT_EQ(parsed.out.empty(), c.outStart.empty()) << parsed.out;
    EXPECT_EQ(parsed.err, c.err);
}

// The first line of the help, enough to tell it from the version's output.
const std::string kHelpStart = "A cannon duel for two players on one keyboard.\n";
const std::string kVersion = std::string("shellduel ") + SHELLDUEL_VERSION + "\n";

// Help and version win over a fault on either side of them, and version wins over help. They do so
// only where they are read as options: after --time, "--help" is that option's value and a bad
// time, and after "--" it is a stray argument. Of several faults the first is told. The number of
// twenty nines does not fit in 64 bits, yet it is refused as out of range, in the same words as
// 17.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadingOutcomeTest,
    ::testing::Values(
        OutcomeCase{"ShortHelp", {"-h"}, 0, kHelpStart, ""},
        OutcomeCase{"HelpOverARefusal", {"--colour", "--help"}, 0, kHelpStart, ""},
        OutcomeCase{"HelpOverABadValueBefore", {"--time", "noon", "--help"}, 0, kHelpStart, ""},
        OutcomeCase{"VersionOverHelp", {"--help", "--version"}, 0, kVersion, ""},
        OutcomeCase{"HelpAsAValue",
                    {"--time", "--help"},
                    2,
                    "",
                    "shellduel: --time: not a time of day HH:MM:SS: --help (see --help)\n"},
        OutcomeCase{"HelpAfterTheEnd",
                    {"--", "--help"},
                    2,
                    "",
                    "shellduel: --help: the game takes no arguments besides its options and their values "
                    "(see --help)\n"},
        OutcomeCase{"HelpGivenAValue",
                    {"--help=all"},
                    2,
                    "",
                    "shellduel: --help: it takes no value: all (see --help)\n"},
        OutcomeCase{"ShortNamesDoNotCluster",
                    {"-headless"},
                    2,
                    "",
                    "shellduel: -headless: no such option (see --help)\n"},
        OutcomeCase{
            "UnknownOption", {"--colour"}, 2, "", "shellduel: --colour: no such option (see --help)\n"},
        OutcomeCase{"UnknownOptionWithAValue",
                    {"--colour=red"},
                    2,
                    "",
                    "shellduel: --colour: no such option (see --help)\n"},
        OutcomeCase{"FirstFaultTold",
                    {"--colour", "--time", "noon"},
                    2,
                    "",
                    "shellduel: --colour: no such option (see --help)\n"},
        OutcomeCase{"StrayArgument",
                    {"--log", "a.log", "extra"},
                    2,
                    "",
                    "shellduel: extra: the game takes no arguments besides its options and their values (see "
                    "--help)\n"},
        OutcomeCase{"EmptyArgument",
                    {""},
                    2,
                    "",
                    "shellduel: an empty argument: the game takes no arguments besides its options and their "
                    "values (see --help)\n"},
        OutcomeCase{"MissingValueAtTheEnd",
                    {"--time"},
                    2,
                    "",
                    "shellduel: --time: no value; it needs one (see --help)\n"},
        OutcomeCase{"EmptyValue",
                    {"--keys="},
                    2,
                    "",
                    "shellduel: --keys: an empty value; it needs one (see --help)\n"},
        OutcomeCase{"ValueTwice",
                    {"--time", "10:00:00", "--time=11:00:00"},
                    2,
                    "",
                    "shellduel: --time: given twice; it takes one value (see --help)\n"},
        OutcomeCase{"HostAddressTwice",
                    {"--host", "1", "--host", "2"},
                    2,
                    "",
                    "shellduel: --host: given twice; it takes one value (see --help)\n"},
        OutcomeCase{"HostTakesNoOptionAsItsAddress",
                    {"--host", "-5"},
                    2,
                    "",
                    "shellduel: -5: no such option (see --help)\n"},
        OutcomeCase{"FlagGivenAValue",
                    {"--mute=no"},
                    2,
                    "",
                    "shellduel: --mute: it takes no value: no (see --help)\n"},
        OutcomeCase{"ScaleOutOfRange",
                    {"--scale=17"},
                    2,
                    "",
                    "shellduel: --scale: not from 1 to 16: 17 (see --help)\n"},
        OutcomeCase{"ScaleBeyondEveryNumber",
                    {"--scale", "99999999999999999999"},
                    2,
                    "",
                    "shellduel: --scale: not from 1 to 16: 99999999999999999999 (see --help)\n"},
        OutcomeCase{"NoSuchChoice",
                    {"--computer", "middle"},
                    2,
                    "",
                    "shellduel: --computer: not left, right or both: middle (see --help)\n"}),
    [](const ::testing::TestParamInfo<OutcomeCase>& param) { return std::string(param.param.name); });

// Each rule of which options go together, broken alone, refused with its own reason.
struct RuleCase {
    // Names the rule in the test's name, and tells apart rows that expect the same kind of
    // refusal.
    const char* name;
    std::vector<const char*> arguments;
    // The reason alone; the test adds the program's name in front and the line break behind.
    const char* refusal;
};

class OptionRuleTest : public ::testing::TestWithParam<RuleCase> {};

// The whole line is compared, so a change to the wording of a rule has to be made here as well.
TEST_P(OptionRuleTest, RefusedWithItsReason) {
    const Parsed parsed = parse(GetParam().arguments);
    EXPECT_EQ(parsed.status, 2);
    EXPECT_EQ(parsed.err, std::string("shellduel: ") + GetParam().refusal + "\n");
}

// The values in these rows are well formed, so what refuses them is the combination. Where one
// message speaks for several options, a single one of them stands for the group, as --wav does for
// --screenshot and --text-dump. The two rows about the computer's gun expect "the left" and "the
// right" in turn, since the message follows --side. The rooms typed as "new" and "abcdef" show
// that the rules treat small letters like capitals.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionRuleTest,
    ::testing::Values(
        RuleCase{"SkillWithoutComputer",
                 {"--skill", "2"},
                 "--skill sets the skill of the computer's sides; it goes with --computer"},
        RuleCase{"ReplayAtATime",
                 {"--replay", "r.txt", "--time", "12:00:00"},
                 "--replay plays the record's own time and lines; it takes no --keys, --computer, --skill, "
                 "--time or --record"},
        RuleCase{"HeadlessWithoutKeys",
                 {"--headless"},
                 "--headless goes with --keys FILE or --replay FILE (see --help)"},
        RuleCase{"KeysInTheWindow",
                 {"--keys", "k.txt"},
                 "--keys goes with --headless; in the window the keyboard types (see --help)"},
        RuleCase{"SoundFileInTheWindow",
                 {"--wav", "w.wav"},
                 "--screenshot, --text-dump and --wav belong to headless runs; in the window F12 saves a "
                 "picture"},
        RuleCase{"MuteHeadless",
                 {"--headless", "--keys", "k.txt", "--mute"},
                 "--scale, --fullscreen, --no-aspect, --mute and --renderer belong to the window; a headless "
                 "run has none"},
        RuleCase{"HostAndJoin",
                 {"--host", "--join", "h"},
                 "--host and --join do not go together: one machine hosts, the other joins"},
        RuleCase{"RelayWithoutRoom",
                 {"--relay", "h"},
                 "--room and --relay go together: the room's code, or NEW, and the relay that holds it"},
        RuleCase{"RoomAndJoin",
                 {"--room", "NEW", "--relay", "h", "--join", "h"},
                 "--room meets the friend through a relay; it takes no --host or --join"},
        RuleCase{"CaFileOfAHost",
                 {"--host", "--ca-file", "ca.pem"},
                 "--ca-file goes with --room and a wss:// --relay"},
        RuleCase{"CaFileOverPlainWs",
                 {"--room", "NEW", "--relay", "ws://h", "--ca-file", "ca.pem"},
                 "--ca-file checks the certificate of a wss:// relay; ws:// has none"},
        RuleCase{"AllowOriginOfAJoiner",
                 {"--join", "h", "--allow-origin", "http://example.org"},
                 "--allow-origin lets pages join a host; it goes with --host"},
        RuleCase{"SideOfARoomsFriend",
                 {"--room", "abcdef", "--relay", "h", "--side", "right"},
                 "--side chooses the host's gun; it goes with --host or --room NEW"},
        RuleCase{"MonochromeOverTheNetwork",
                 {"--room", "new", "--relay", "h", "--monochrome"},
                 "a game over the network takes no --replay, --monochrome or --computer both"},
        RuleCase{"ComputerOnTheRightOfALeftHost",
                 {"--host", "--computer", "right"},
                 "--computer can play only the host's own gun, the left"},
        RuleCase{"ComputerOnTheLeftOfARightHost",
                 {"--host", "--side", "right", "--computer", "left"},
                 "--computer can play only the host's own gun, the right"},
        RuleCase{"JoinerAtATime",
                 {"--join", "h", "--time", "12:00:00"},
                 "--time goes with --host: the host's time of day starts the run"}),
    [](const ::testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

// A refusal names its option first, also for an option hidden from --help and for options given
// as --NAME=VALUE with an empty value, as the web page hands its address's options over.
struct NamedRefusal {
    const char* name;
    std::vector<const char*> arguments;
    // The name without any value, so "--log" is expected for an argument written "--log=".
    const char* option;
};

class RefusalNamesItsOptionTest : public ::testing::TestWithParam<NamedRefusal> {};

// Checks only how the message begins, which leaves the rest of its wording free to change.
TEST_P(RefusalNamesItsOptionTest, FirstInTheMessage) {
    const Parsed parsed = parse(GetParam().arguments);
    EXPECT_EQ(parsed.status, 2);
    EXPECT_EQ(parsed.err.rfind(std::string("shellduel: ") + GetParam().option, 0), 0U) << parsed.err;
}

// The peer timeout is refused just outside its upper bound, 3600001, and at 0, as well as for a
// word or nothing; its name has to appear although the help does not list it. With --log= before a
// good --time, the empty option is the one to be named.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusalNamesItsOptionTest,
    ::testing::Values(
        NamedRefusal{"EmptyTime", {"--time="}, "--time"},
        NamedRefusal{"EmptyLogBeforeATime", {"--log=", "--time=12:00:00"}, "--log"},
        NamedRefusal{"PeerTimeoutZero", {"--host", "--peer-timeout=0"}, "--peer-timeout"},
        NamedRefusal{"PeerTimeoutTooLong", {"--host", "--peer-timeout=3600001"}, "--peer-timeout"},
        NamedRefusal{"PeerTimeoutNotANumber", {"--host", "--peer-timeout=soon"}, "--peer-timeout"},
        NamedRefusal{"EmptyPeerTimeout", {"--host", "--peer-timeout="}, "--peer-timeout"},
        NamedRefusal{"SkillTooHigh", {"--computer=left", "--skill=9"}, "--skill"},
        NamedRefusal{"ScaleZero", {"--scale=0"}, "--scale"}),
    [](const ::testing::TestParamInfo<NamedRefusal>& param) { return std::string(param.param.name); });

// Both bounds belong to the range: 100 ms and 3600000 ms, which is one hour, are accepted. The
// rows with 10 and 3600001 above cover the values refused on either side.
TEST(CommandLineTest, PeerTimeoutAtItsBounds) {
    EXPECT_EQ(parse({"--host", "--peer-timeout=100"}).options.peerTimeoutMilliseconds, 100);
    EXPECT_EQ(parse({"--host", "--peer-timeout=3600000"}).options.peerTimeoutMilliseconds, 3'600'000);
}

}  // namespace
}  // namespace app
