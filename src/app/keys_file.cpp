// The keys file of a headless run, read a piece at a time as the game asks for keys.
#include "app/keys_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/standard_streams.h"
#include "app/stop_signals.h"

namespace app {

namespace {

constexpr int kStopCheckMilliseconds = 100;

}  // namespace

KeysFile::KeysFile(const std::string& path) {
    if (path == "-") {
        // A standard input closed at the start reads as /dev/null from then on; it has no keys.
        if (standardInputWasClosed()) {
            error_ = std::strerror(EBADF);
            return;
        }
        descriptor_ = STDIN_FILENO;
    } else {
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        own_ = descriptor_ >= 0;
    }
    if (descriptor_ < 0) {
        error_ = std::strerror(errno);
        return;
    }
    // A folder opens but cannot be read; the read would tell only at the first key.
    struct stat status {};
    if (::fstat(descriptor_, &status) == 0 && S_ISDIR(status.st_mode)) {
        error_ = std::strerror(EISDIR);
    }
}

bool KeysFile::readable(int milliseconds) {
    if (!error_.empty() || gptr() < egptr() || stopSignal() != 0) {
        return true;
    }
    pollfd ready{.fd = descriptor_, .events = POLLIN, .revents = 0};
    const int polled = ::poll(&ready, 1, milliseconds);
    return polled > 0 || (polled < 0 && errno != EINTR) || stopSignal() != 0;
}

KeysFile::~KeysFile() {
    if (own_) {
        ::close(descriptor_);
    }
}

KeysFile::int_type KeysFile::underflow() {
    if (!error_.empty()) {
        return traits_type::eof();
    }
    for (;;) {
        // Waits a little at a time, so that a stop signal that comes just before the wait is not
        // missed: then the read would wait for ever.
        pollfd ready{.fd = descriptor_, .events = POLLIN, .revents = 0};
        if (stopSignal() != 0) {
            return traits_type::eof();
        }
        const int polled = ::poll(&ready, 1, kStopCheckMilliseconds);
        if (polled == 0 || (polled < 0 && errno == EINTR)) {
            continue;
        }
        const ssize_t count = ::read(descriptor_, buffer_.data(), buffer_.size());
        if (count > 0) {
            setg(buffer_.data(), buffer_.data(), buffer_.data() + count);
            return traits_type::to_int_type(buffer_[0]);
        }
        if (count == 0) {
            return traits_type::eof();
        }
        if (errno == EINTR && stopSignal() == 0) {
            continue;
        }
        // A stop asked for by a signal ends the keys as the end of the file would.
        if (errno != EINTR) {
            error_ = std::strerror(errno);
        }
        return traits_type::eof();
    }
}

}  // namespace app
