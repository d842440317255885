// Files written so that a failure spoils nothing: where they go, and what a failure leaves.
#include "hosts/files/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"

namespace hosts::files {
namespace {

namespace fs = std::filesystem;

using test_support::readFile;
// Checks that a file is replaced as a whole or not at all, and that links lead to the file they
// stand for. Each test works in a folder of its own, made anew before it and removed after it, and
// names() lists what is in there, so that leftover temporary files show up. The FollowLinks table
// builds links and compares where followLinks ends. The other tests open an OutputFile, write
// through its stream and then commit, drop or fail it, and look at what is on the disk.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a table test contains a slash, as in "LeadsWhereTheSystemWouldWrite/NoLink",
        // which would make a folder within a folder.
        std::replace(test.begin(), test.end(), '/', '_');
        folder = fs::path(::testing::TempDir()) / ("output_file_" + std::to_string(getpid()) + "_" + test);
        // A run that was cut short may have left a folder of the same name, as process numbers
        // come round again.
        fs::remove_all(folder);
        fs::create_directories(folder / "inner");
        // The temporary folder may itself be reached through a link. followLinks would resolve it,
        // and its result would not match paths built on the unresolved name. canonical needs an
        // existing path, so it comes after the folders are made.
        folder = fs::canonical(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Sorted because a directory is listed in no fixed order. fs::relative resolves links, so a
    // link would appear under the name of its target.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            all.push_back(fs::relative(entry.path(), folder).string());
        }
        std::sort(all.begin(), all.end());
        return all;
    }

    fs::path folder;
};

struct LinkCase {
    const char* name;
    // Makes the files and links of the case in the fresh folder before the path is followed.
    std::function<void(const fs::path& folder)> setUp;
    const char* path;     // inside the folder
    const char* leadsTo;  // inside the folder
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test besides the one of OutputFileTest.
class FollowLinks : public OutputFileTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FollowLinks, LeadsWhereTheSystemWouldWrite) {
    GetParam().setUp(folder);
    EXPECT_EQ(followLinks(folder / GetParam().path), folder / GetParam().leadsTo);
}

// A target need not exist: most cases end at a file not yet made. In the last one the link is a
// folder on the way, not the last part of the path.
INSTANTIATE_TEST_SUITE_P(
    Table, FollowLinks,
    ::testing::Values(LinkCase{"NoLink", [](const fs::path&) {}, "new.txt", "new.txt"},
                      LinkCase{"ALinkToAFile",
                               [](const fs::path& f) {
                                   std::ofstream(f / "old.txt") << "x";
                                   fs::create_symlink("old.txt", f / "link");
                               },
                               "link", "old.txt"},
                      LinkCase{"ALinkToAFileNotYetThere",
                               [](const fs::path& f) { fs::create_symlink("inner/new.txt", f / "link"); },
                               "link", "inner/new.txt"},
                      LinkCase{"AChainOfLinksAcrossFolders",
                               [](const fs::path& f) {
                                   // A relative target counts from the folder of the link:
                                   // inner/first leads to ../second, which is second in the outer
                                   // folder, and that leads on to inner/target.
                                   fs::create_symlink("../second", f / "inner" / "first");
                                   fs::create_symlink("inner/target", f / "second");
                               },
                               "inner/first", "inner/target"},
                      LinkCase{"ALinkedFolder",
                               [](const fs::path& f) { fs::create_directory_symlink("inner", f / "alias"); },
                               "alias/new.txt", "inner/new.txt"}),
    [](const ::testing::TestParamInfo<LinkCase>& param) { return std::string(param.param.name); });

TEST_F(OutputFileTest, AFileIsPutInPlaceWholeOnlyByCommit) {
    std::ofstream(folder / "out.txt") << "old";
    ::chmod((folder / "out.txt").c_str(), 0640);
    OutputFile file((folder / "out.txt").string());
    ASSERT_NE(file.stream(), nullptr) << file.error();
    std::fputs("new", file.stream());
    // Pushes the text out of the stdio buffer, so that the old content below is not merely due to
    // the new text still being in memory.
    std::fflush(file.stream());
    EXPECT_EQ(readFile(folder / "out.txt"), "old") << "written before the commit";
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(readFile(folder / "out.txt"), "new");
    // The new file takes over the mode 0640 of the one it replaces.
    EXPECT_EQ(fs::status(folder / "out.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // No temporary file is left beside the result.
    EXPECT_EQ(names(), (std::vector<std::string>{"inner", "out.txt"}));
}

TEST_F(OutputFileTest, WithoutACommitNothingIsLeft) {
    std::ofstream(folder / "out.txt") << "old";
    {
        // The inner block ends the life of the file before the checks, as its destructor does the
        // clearing up.
        OutputFile file((folder / "out.txt").string());
        std::fputs("new", file.stream());
    }
    EXPECT_EQ(readFile(folder / "out.txt"), "old");
    EXPECT_EQ(names(), (std::vector<std::string>{"inner", "out.txt"}));
}

TEST_F(OutputFileTest, AFailureMarkedFailsTheCommitAndLeavesTheOldFile) {
    std::ofstream(folder / "out.txt") << "old";
    {
        OutputFile file((folder / "out.txt").string());
        std::fputs("new", file.stream());
        // The write itself went well. The error given here is enough to make the commit refuse.
        file.fail(ENOSPC);
        EXPECT_FALSE(file.commit());
        EXPECT_FALSE(file.error().empty());
    }
    EXPECT_EQ(readFile(folder / "out.txt"), "old");
    EXPECT_EQ(names(), (std::vector<std::string>{"inner", "out.txt"}));
}

TEST_F(OutputFileTest, AFullDeviceIsWrittenInPlaceAndFails) {
    // On Linux this device opens normally but answers each write with "No space left on device".
    // The short text waits in the stdio buffer, so the error comes up only when the commit flushes
    // it.
    OutputFile file("/dev/full");
    ASSERT_NE(file.stream(), nullptr) << file.error();
    std::fputs("anything", file.stream());
    EXPECT_FALSE(file.commit());
    EXPECT_NE(file.error().find("space"), std::string::npos) << file.error();
    // A commit that renamed a finished file over the path would have put a regular file in place
    // of the device.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(OutputFileTest, AFolderThatIsNotThereFailsAtOnce) {
    // The constructor reports the failure through a null stream, and commit may still be called
    // afterwards.
    OutputFile file((folder / "missing" / "out.txt").string());
    EXPECT_EQ(file.stream(), nullptr);
    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(file.error().empty());
}

}  // namespace
}  // namespace hosts::files
