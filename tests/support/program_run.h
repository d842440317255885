// Running the program under test from a test, with files of the running test's own.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/file_text.h"

#ifndef SHELLDUEL_PROGRAM
#error "a test that runs the program links shellduel_program_under_test"
#endif

namespace test_support {

struct ProgramExit {
    int status = -1;     // the exit status; -1 when the program did not start or exit by itself
    long peakRssKb = 0;  // the largest resident set the program reached
};

inline std::string quoted(const std::filesystem::path& path) {
    std::string text(1, '\'');
    text += path.string();
    text += '\'';
    return text;
}

// Runs the program with `arguments`: the rest of a shell command line after the program's name,
// redirections included. The shell gives way to the program, so the memory is the program's own.
inline ProgramExit runProgram(const std::string& arguments) {
    const std::string command = "exec " + quoted(SHELLDUEL_PROGRAM) + " " + arguments;
    ProgramExit result;
    const pid_t child = fork();
    if (child < 0) {
        return result;
    }
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakRssKb = usage.ru_maxrss;
    return result;
}

// The exit status alone.
inline int run(const std::string& arguments) {
    return runProgram(arguments).status;
}

// The folder of the running test's own files, so that tests, and test runs of other builds, may
// run side by side.
inline std::filesystem::path scratchFolder(const ::testing::TestInfo& test) {
    std::string tag = std::string(test.test_suite_name()) + "_" + test.name();
    std::replace(tag.begin(), tag.end(), '/', '_');
    return std::filesystem::path(::testing::TempDir()) /
           ("shellduel_" + std::to_string(getpid()) + "_" + tag);
}

// Removes a test's scratch folder, with all that is left in it, as the test ends.
class ScratchRemover final : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& test) override {
        std::error_code ignored;
        std::filesystem::remove_all(scratchFolder(test), ignored);
    }
};

// A file of the running test's own, in a folder made for the test and removed at its end.
inline std::filesystem::path scratch(const std::string& name) {
    // The test framework owns its listeners; the one remover serves every test after the first.
    static const bool removing = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<ScratchRemover>().release());
        return true;
    }();
    static_cast<void>(removing);
    const std::filesystem::path folder =
        scratchFolder(*::testing::UnitTest::GetInstance()->current_test_info());
    std::filesystem::create_directories(folder);
    return folder / name;
}

inline std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace test_support
