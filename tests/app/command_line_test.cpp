// The program's options.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace app {
namespace {

struct Parsed {
    std::optional<int> status;
    CommandLine options;
    std::string out;
    std::string err;
};

Parsed parse(const std::vector<const char*>& options) {
    std::array<const char*, 32> arguments{"shellduel"};
    std::copy(options.begin(), options.end(), arguments.begin() + 1);
    Parsed parsed;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    parsed.status = parseCommandLine(static_cast<int>(options.size() + 1), arguments.data(), parsed.options);
    parsed.out = ::testing::internal::GetCapturedStdout();
    parsed.err = ::testing::internal::GetCapturedStderr();
    return parsed;
}

TEST(CommandLine, EveryOptionReachesItsField) {
    const Parsed parsed = parse({"--headless", "--keys", "-", "--time", "23:59:01", "--monochrome",
                                 "--screenshot", "a.png", "--text-dump", "a.txt", "--wav", "a.wav", "--log",
                                 "a.log", "--scale", "3", "--fullscreen", "--no-aspect", "--mute"});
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
    EXPECT_EQ(c.scale, 3);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_TRUE(c.noAspect);
    EXPECT_TRUE(c.mute);
    EXPECT_TRUE(parsed.err.empty());
}

TEST(CommandLine, NothingGivenMeansAWindowWithDefaults) {
    const Parsed parsed = parse({});
    ASSERT_FALSE(parsed.status.has_value());
    EXPECT_FALSE(parsed.options.headless);
    EXPECT_FALSE(parsed.options.time.has_value());
    EXPECT_EQ(parsed.options.scale, 0);
    EXPECT_FALSE(parsed.options.monochrome);
}

TEST(CommandLine, HelpListsEveryOption) {
    const Parsed parsed = parse({"--help"});
    EXPECT_EQ(parsed.status, 0);
    for (const char* option :
         {"--headless", "--keys", "--time", "--monochrome", "--screenshot", "--text-dump", "--wav", "--log",
          "--scale", "--fullscreen", "--no-aspect", "--mute", "--help"}) {
        EXPECT_NE(parsed.out.find(option), std::string::npos) << option;
    }
}

struct BadCase {
    const char* name;
    std::vector<const char*> arguments;
};

void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.name;
}

class BadCommandLineTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLineTest, OneLineOnStandardErrorAndStatusTwo) {
    const Parsed parsed = parse(GetParam().arguments);
    EXPECT_EQ(parsed.status, 2);
    EXPECT_EQ(std::count(parsed.err.begin(), parsed.err.end(), '\n'), 1) << parsed.err;
    EXPECT_EQ(parsed.err.rfind("shellduel: ", 0), 0U) << parsed.err;
    EXPECT_TRUE(parsed.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLineTest,
    ::testing::Values(BadCase{"UnknownOption", {"--colour"}}, BadCase{"StrayArgument", {"extra"}},
                      BadCase{"HourOutOfRange", {"--time", "24:00:00"}},
                      BadCase{"NotATime", {"--time", "noon"}}, BadCase{"ShortTime", {"--time", "1:02:03"}},
                      BadCase{"MissingValue", {"--time"}}, BadCase{"ScaleTooLarge", {"--scale", "17"}},
                      BadCase{"ScaleZero", {"--scale", "0"}}, BadCase{"ScaleNotANumber", {"--scale", "big"}},
                      BadCase{"HeadlessWithoutKeys", {"--headless"}},
                      BadCase{"KeysWithoutHeadless", {"--keys", "k.txt"}}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace app
