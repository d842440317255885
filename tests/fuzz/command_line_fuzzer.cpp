// Parses arbitrary command lines: the input split at NUL bytes into the arguments.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

constexpr std::size_t kMostArguments = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The messages and the help text go nowhere: printing them would take most of the time. The
    // C library's stdout and stderr are pointed at /dev/null, not its descriptors 1 and 2, which
    // the fuzzer's own output and the sanitizers' reports still reach.
    static const bool quiet = [] {
        std::FILE* nowhere = std::fopen("/dev/null", "w");
        if (nowhere != nullptr) {
            stdout = nowhere;
            stderr = nowhere;
        }
        return true;
    }();
    static_cast<void>(quiet);
    std::vector<std::string> arguments{"shellduel"};
    std::string argument;
    for (std::size_t i = 0; i < size && arguments.size() < kMostArguments; ++i) {
        if (data[i] == 0) {
            arguments.push_back(argument);
            argument.clear();
        } else {
            argument += static_cast<char>(data[i]);
        }
    }
    if (!argument.empty() && arguments.size() < kMostArguments) {
        arguments.push_back(argument);
    }
    // A record to replay is read while the options are parsed: a device or pipe could hold the
    // fuzzer waiting for ever, so only /dev/null of them is given.
    for (const std::string& each : arguments) {
        const bool special = each.find("/dev/") != std::string::npos ||
                             each.find("/proc/") != std::string::npos ||
                             each.find("/sys/") != std::string::npos;
        if (special && each != "/dev/null") {
            return 0;
        }
    }
    std::vector<const char*> argv;
    for (const std::string& each : arguments) {
        argv.push_back(each.c_str());
    }
    argv.push_back(nullptr);
    app::CommandLine commandLine;
    app::parseCommandLine(static_cast<int>(arguments.size()), argv.data(), commandLine);
    return 0;
}
