// The keys file of a headless run, read a piece at a time as the game asks for keys.
#include "app/keys_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    if (!error_.empty() || ended_ || holdsLine() || stopSignal() != 0) {
        return true;
    }
    pollfd ready{.fd = descriptor_, .events = POLLIN, .revents = 0};
    const int polled = ::poll(&ready, 1, milliseconds);
    if (polled < 0 && errno != EINTR) {
        return true;
    }
    if (polled > 0) {
        readMore();
    }
    return !error_.empty() || ended_ || holdsLine() || stopSignal() != 0;
}

bool KeysFile::holdsLine() const {
    const bool full = gptr() == buffer_.data() && egptr() == buffer_.data() + buffer_.size();
    return full || std::find(gptr(), egptr(), '\n') != egptr();
}

void KeysFile::readMore() {
    // What is still to be read moves to the front, and what has come is read in after it.
    const std::size_t held = egptr() != nullptr ? static_cast<std::size_t>(egptr() - gptr()) : 0;
    if (held > 0 && gptr() != buffer_.data()) {
        std::memmove(buffer_.data(), gptr(), held);
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + held);
    if (held == buffer_.size()) {
        return;
    }
    const ssize_t count = ::read(descriptor_, buffer_.data() + held, buffer_.size() - held);
    if (count > 0) {
        setg(buffer_.data(), buffer_.data(), buffer_.data() + held + static_cast<std::size_t>(count));
    } else if (count == 0) {
        ended_ = true;
    } else if (errno != EINTR && errno != EAGAIN) {
        error_ = std::strerror(errno);
    }
}

KeysFile::~KeysFile() {
    if (own_) {
        ::close(descriptor_);
    }
}

KeysFile::int_type KeysFile::underflow() {
    if (!error_.empty() || ended_) {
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
