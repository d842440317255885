// A file the program writes that never destroys what it did not create, even when writing fails.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace hosts::files {

// When a regular file written anew takes the place of what was at its path.
enum class Placing {
    whenWhole,    // at a successful commit, once everything is written
    atFirstLine,  // as soon as its first whole line is written; then it goes on in place, to be
                  // read while it grows
};

// A regular file (or a path where nothing is yet) is written to a new temporary file in the same
// folder as the file the path leads to after its links, and only put in place once it has shown
// it can be written (see Placing): a failure before that leaves the old file as it was, and a
// link given as the path stays a link. Where the system allows, the temporary file has no name
// until it is put in place, so that a run killed on the way leaves nothing behind. A file the
// user may not write is refused, as opening it would be. Anything else (a device, a pipe) is
// written in place, and is never removed.
//
// Writing never waits on a stalled pipe or device once stopWaitingWrites() has been called: the
// write then fails within a moment. After a first failed write nothing more is written.
class OutputFile {
public:
    explicit OutputFile(std::string path, Placing placing = Placing::whenWhole);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The stream to write to; null when the file could not be opened.
    std::FILE* stream() const { return stream_; }
    // Flushes and closes the stream and, for a regular file not yet in place, puts it there.
    // False, with the reason in error(), when anything written to the stream or the closing
    // failed, or the stream never opened; then nothing at the path was changed except a device or
    // pipe written to, or a file already put in place by its first line.
    bool commit();
    // Closes the stream and drops the file unless it is in place already: the old file stays.
    void abandon();
    // Why the file could not be written, as the C library says it.
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }
    // True once anything written to the stream failed, or it never opened.
    bool failed() const { return !error_.empty(); }
    // True once a file written anew has taken the place of the old one.
    bool inPlace() const { return placed_; }
    // Marks the file as not written, for a failure the stream does not show; commit then fails.
    void fail(int errorNumber);

private:
    void openInPlace();
    void openBeside(bool exists, const struct stat& existing);
    bool putInPlace();
    void discard();
    ssize_t written(const char* data, std::size_t size);
    bool waitUntilWritable();

    // The stream's way to this file's writing.
    friend struct StreamCookie;

    std::string path_;
    Placing placing_;
    std::filesystem::path target_;     // the path with its links followed
    std::filesystem::path temporary_;  // the temporary file's name; empty when it has none
    int descriptor_ = -1;
    bool beside_ = false;  // written to a temporary file, not in place
    bool placed_ = false;  // the temporary file has taken the target's place
    std::FILE* stream_ = nullptr;
    std::string error_;
    long long stoppedAt_ = -1;  // milliseconds on the steady clock when a stalled write first saw the stop
};

// The path with every link along it followed, as far as the links lead; a link to a file that
// does not exist yet gives the path of that file.
std::filesystem::path followLinks(const std::filesystem::path& path);

// Tells every output that the program is stopping: a write that finds its pipe or device full
// gives up instead of waiting. Safe to call from a signal handler.
void stopWaitingWrites();

// A hidden name beside `target` for a temporary file, "." and the target's name and ".XXXXXX" for
// mkstemp, with the target's name shortened where that would be too long for the folder.
std::string hiddenName(const std::filesystem::path& target);

}  // namespace hosts::files
