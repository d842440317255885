// A file the program writes that never destroys what it did not create, even when writing fails.
#include "hosts/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace hosts::files {

namespace {

// A chain with more links than this, or a ring of links, stops followLinks at whatever path it has
// reached.
constexpr int kMostLinks = 40;  // as many as the system itself follows

// The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
// 022 the result is 0644.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// Each round first resolves the folder, then looks at the last name alone, because a relative link
// counts from the folder that really holds it. For example, /a/l leading to ../b/f becomes
// /a/../b/f, which the next round turns into /b/f.
std::filesystem::path followLinks(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::path at = std::filesystem::absolute(path, ignored);
    for (int step = 0; step < kMostLinks; ++step) {
        const std::filesystem::path folder = std::filesystem::weakly_canonical(at.parent_path(), ignored);
        at = folder / at.filename();
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ignored))) {
            return at;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(at, ignored);
        if (next.empty()) {
            return at;
        }
        at = next.is_absolute() ? next : folder / next;
    }
    return at;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    // What the path leads to is asked of the system first: links such as /dev/fd/1 lead to a pipe
    // or a terminal that has no name to follow.
    struct stat existing {};
    const bool exists = ::stat(path_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        stream_ = std::fopen(path_.c_str(), "wb");
        if (stream_ == nullptr) {
            fail(errno);
        }
        return;
    }
    target_ = followLinks(path_);
    std::string hidden = ".";
    hidden += target_.filename().string();
    hidden += ".XXXXXX";
    std::string name = (target_.parent_path() / hidden).string();
    // mkstemp writes the chosen letters over the X's in the string itself, so name holds the real
    // path afterwards.
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        fail(errno);
        return;
    }
    temporary_ = name;
    // mkstemp creates the file for its owner alone, so the mode is set by hand: that of the file
    // being replaced, or the usual one for a new file.
    const mode_t mode = exists ? (existing.st_mode & 07777) : newFileMode();
    if (::fchmod(descriptor, mode) != 0 || (stream_ = ::fdopen(descriptor, "wb")) == nullptr) {
        // The error is noted before close, which may change errno. The descriptor is closed here
        // because a failed fdopen does not take it over.
        fail(errno);
        ::close(descriptor);
        discard();
    }
}

OutputFile::~OutputFile() {
    // Only a file that was never committed still has a stream here; its temporary file goes and
    // the target is left alone.
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
    discard();
}

void OutputFile::fail(int errorNumber) {
    // The first reason is kept, as later failures are often only its consequences.
    if (error_.empty()) {
        error_ = std::strerror(errorNumber != 0 ? errorNumber : EIO);
    }
}

void OutputFile::discard() {
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool OutputFile::commit() {
    if (stream_ == nullptr) {
        fail(EBADF);
        return false;
    }
    // ferror reports an earlier failed write without setting errno, so a stale value must not be
    // taken for the reason; fail turns 0 into EIO.
    errno = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) {
        fail(errno);
    }
    errno = 0;
    // The member is emptied before closing, so that the destructor cannot close the stream a
    // second time, even when fclose fails.
    if (std::fclose(std::exchange(stream_, nullptr)) != 0) {
        fail(errno);
    }
    if (error_.empty() && !temporary_.empty()) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            fail(errno);
        } else {
            // With the name cleared, discard has nothing to remove; after a failed rename it still
            // deletes the temporary file.
            temporary_.clear();
        }
    }
    discard();
    return error_.empty();
}

}  // namespace hosts::files
