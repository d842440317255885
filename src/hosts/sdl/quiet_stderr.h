// Holds standard error off while a noisy library talks to itself.
#pragma once

namespace hosts::sdl {

// Standard error goes to /dev/null from construction to destruction. The sound libraries print a
// page of complaints on a machine without a sound card, and the game says it in one line of its own.
class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

}  // namespace hosts::sdl
