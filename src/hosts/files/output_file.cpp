// A file the program writes that never destroys what it did not create, even when writing fails.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // for fopencookie
#endif
#include "hosts/files/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <system_error>
#include <utility>

namespace hosts::files {

namespace {

constexpr int kMostLinks = 40;               // as many as the system itself follows
constexpr int kWaitStepMilliseconds = 100;   // how often a stalled write looks for a stop
constexpr long long kStallAfterStop = 500;   // how long a stalled write may go on once stopping
constexpr std::size_t kTemporarySuffix = 8;  // "." before the name and ".XXXXXX" after it

volatile std::sig_atomic_t stopping = 0;

// The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
// 022 the result is 0644.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

long long steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The longest name the folder takes.
std::size_t longestName(const std::filesystem::path& folder) {
    const long most = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return most > 0 ? static_cast<std::size_t>(most) : 255;
}

// An unnamed file in the folder, where the system has them and can name one later; -1 otherwise.
int unnamedFile(const std::filesystem::path& folder) {
#if defined(O_TMPFILE) && defined(__linux__)
    if (::access("/proc/self/fd", X_OK) != 0) {
        return -1;
    }
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    static_cast<void>(folder);
    return -1;
#endif
}

}  // namespace

// The stream of an OutputFile writes and seeks through the file.
struct StreamCookie {
    static ssize_t write(void* self, const char* data, std::size_t size) {
        return static_cast<OutputFile*>(self)->written(data, size);
    }
    static int seek(void* self, off64_t* at, int whence) {
        const off_t to =
            ::lseek(static_cast<OutputFile*>(self)->descriptor_, static_cast<off_t>(*at), whence);
        if (to < 0) {
            return -1;
        }
        *at = to;
        return 0;
    }
};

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

void stopWaitingWrites() {
    stopping = 1;
}

std::string hiddenName(const std::filesystem::path& target) {
    std::string name = target.filename().string();
    const std::size_t most = longestName(target.parent_path());
    if (name.size() + kTemporarySuffix > most && most > kTemporarySuffix) {
        name.resize(most - kTemporarySuffix);
    }
    return (target.parent_path() / ("." + name + ".XXXXXX")).string();
}

OutputFile::OutputFile(std::string path, Placing placing) : path_(std::move(path)), placing_(placing) {
#if defined(__EMSCRIPTEN__)
    // The browser build's files live in the page's memory, which no other program shares, fills or
    // kills: they are written in place, for the page to read as the game goes.
    stream_ = std::fopen(path_.c_str(), "wb");
    if (stream_ == nullptr) {
        fail(errno);
    }
#else
    // What the path leads to is asked of the system first: links such as /dev/fd/1 lead to a pipe
    // or a terminal that has no name to follow.
    struct stat existing {};
    const bool exists = ::stat(path_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        openInPlace();
    } else {
        openBeside(exists, existing);
    }
    if (descriptor_ < 0) {
        return;
    }
    const cookie_io_functions_t functions{
        .read = nullptr, .write = &StreamCookie::write, .seek = &StreamCookie::seek, .close = nullptr};
    stream_ = ::fopencookie(this, "wb", functions);
    if (stream_ == nullptr) {
        fail(errno);
        discard();
    }
#endif
}

void OutputFile::openInPlace() {
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor_ < 0) {
        fail(errno);
        return;
    }
    // The description is this program's own (opened here by its path), so it may stop blocking:
    // a full pipe is then waited for a little at a time.
    const int flags = ::fcntl(descriptor_, F_GETFL);
    if (flags >= 0) {
        ::fcntl(descriptor_, F_SETFL, flags | O_NONBLOCK);
    }
}

void OutputFile::openBeside(bool exists, const struct stat& existing) {
    target_ = followLinks(path_);
    // Renaming over a file needs only the folder: the file itself must be writable as well, as it
    // would be for writing it in place.
    if (exists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        fail(errno);
        return;
    }
    beside_ = true;
    descriptor_ = unnamedFile(target_.parent_path());
    if (descriptor_ < 0) {
        std::string name = hiddenName(target_);
        descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor_ < 0) {
            fail(errno);
            return;
        }
        temporary_ = name;
    }
    const mode_t mode = exists ? (existing.st_mode & 07777) : newFileMode();
    if (exists) {
        // Where the user may (the owner themselves, or the administrator), the file keeps its owner.
        // Elsewhere it cannot, and the file becomes the user's, as a file written anew would.
        if (::fchown(descriptor_, existing.st_uid, existing.st_gid) != 0) {
            errno = 0;
        }
    }
    if (::fchmod(descriptor_, mode) != 0) {
        fail(errno);
        discard();
    }
}

OutputFile::~OutputFile() {
    abandon();
}

void OutputFile::fail(int errorNumber) {
    // The first reason is kept, as later failures are often only its consequences.
    if (error_.empty()) {
        error_ = std::strerror(errorNumber != 0 ? errorNumber : EIO);
    }
}

void OutputFile::discard() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty() && !placed_) {
        ::unlink(temporary_.c_str());
    }
    temporary_.clear();
}

bool OutputFile::waitUntilWritable() {
    if (stopping != 0) {
        const long long now = steadyMilliseconds();
        if (stoppedAt_ < 0) {
            stoppedAt_ = now;
        }
        if (now - stoppedAt_ >= kStallAfterStop) {
            return false;
        }
    }
    pollfd ready{.fd = descriptor_, .events = POLLOUT, .revents = 0};
    ::poll(&ready, 1, kWaitStepMilliseconds);
    return true;
}

ssize_t OutputFile::written(const char* data, std::size_t size) {
    if (!error_.empty()) {
        return -1;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::write(descriptor_, data + done, size - done);
        if (count > 0) {
            done += static_cast<std::size_t>(count);
            continue;
        }
        const int reason = count < 0 ? errno : EIO;
        if ((reason == EAGAIN || reason == EWOULDBLOCK || reason == EINTR) && waitUntilWritable()) {
            continue;
        }
        fail(reason == EAGAIN || reason == EWOULDBLOCK ? EINTR : reason);
        return -1;
    }
    if (placing_ == Placing::atFirstLine && beside_ && !placed_ && std::memchr(data, '\n', size) != nullptr &&
        !putInPlace()) {
        return -1;
    }
    return static_cast<ssize_t>(size);
}

bool OutputFile::putInPlace() {
    if (temporary_.empty()) {
        // The unnamed file gets a hidden name for the moment it takes to rename it over the target.
        const std::string descriptorPath = "/proc/self/fd/" + std::to_string(descriptor_);
        for (int attempt = 0; attempt < kMostLinks && temporary_.empty(); ++attempt) {
            std::string name = hiddenName(target_);
            const int reserved = ::mkstemp(name.data());
            if (reserved < 0) {
                fail(errno);
                return false;
            }
            ::close(reserved);
            ::unlink(name.c_str());
            if (::linkat(AT_FDCWD, descriptorPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary_ = name;
            } else if (errno != EEXIST) {
                fail(errno);
                return false;
            }
        }
        if (temporary_.empty()) {
            fail(EEXIST);
            return false;
        }
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    placed_ = true;
    temporary_.clear();
    return true;
}

bool OutputFile::commit() {
    if (stream_ == nullptr) {
        fail(EBADF);
        discard();
        return false;
    }
    errno = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) {
        fail(errno);
    }
    errno = 0;
    if (std::fclose(std::exchange(stream_, nullptr)) != 0) {
        fail(errno);
    }
    if (error_.empty() && beside_ && !placed_) {
        putInPlace();
    }
    discard();
    return error_.empty();
}

void OutputFile::abandon() {
    if (stream_ != nullptr) {
        // What the stream still holds is dropped with the file, unless it is in place already.
        if (!placed_) {
            fail(ECANCELED);
        }
        std::fclose(std::exchange(stream_, nullptr));
    }
    discard();
}

}  // namespace hosts::files
