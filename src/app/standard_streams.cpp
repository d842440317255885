// Standard input, output and error made safe to rely on before the program opens any file.
#include "app/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace app {

namespace {

bool inputClosed = false;

}  // namespace

void guardStandardStreams() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        inputClosed = inputClosed || descriptor == STDIN_FILENO;
        // The lowest free number is the closed one.
        const int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            ::close(opened);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}

bool standardInputWasClosed() {
    return inputClosed;
}

}  // namespace app
