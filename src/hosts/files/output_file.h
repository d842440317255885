// A file the program writes that never destroys what it did not create, even when writing fails.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace hosts::files {

// A regular file (or a path where nothing is yet) is written to a new temporary file in the same
// folder as the file the path leads to after its links, and only a successful commit renames it
// over that file: a failure leaves the old file as it was, and a link given as the path stays a
// link. Anything else (a device, a pipe) is written in place through a stream opened here, and
// is never removed.
class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The stream to write to; null when the file could not be opened.
    std::FILE* stream() const { return stream_; }
    // Flushes and closes the stream and, for a regular file, puts it in place. False, with the
    // reason in error(), when anything written to the stream or the closing failed, or the stream
    // never opened; then nothing at the path was changed except a device or pipe written to.
    bool commit();
    // Why the file could not be written, as the C library says it.
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }
    // Marks the file as not written, for a failure the stream does not show; commit then fails.
    void fail(int errorNumber);

private:
    void discard();

    std::string path_;
    std::filesystem::path target_;     // the path with its links followed
    std::filesystem::path temporary_;  // empty when writing in place
    std::FILE* stream_ = nullptr;
    std::string error_;
};

// The path with every link along it followed, as far as the links lead; a link to a file that
// does not exist yet gives the path of that file.
std::filesystem::path followLinks(const std::filesystem::path& path);

}  // namespace hosts::files
