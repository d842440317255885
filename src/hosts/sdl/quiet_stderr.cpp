// Holds standard error off while a noisy library talks to itself.
#include "hosts/sdl/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

namespace hosts::sdl {

QuietStandardError::QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) {
        dup2(nowhere, STDERR_FILENO);
    }
    if (nowhere >= 0) {
        close(nowhere);
    }
}

QuietStandardError::~QuietStandardError() {
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
}

}  // namespace hosts::sdl
