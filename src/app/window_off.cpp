// Stands in for the window backend in a build without SDL2.
#include <iostream>

#include "app/backends.h"

namespace app {

int runWindow(const CommandLine& /*commandLine*/) {
    std::cerr << "shellduel: this build has no window backend; run it with --headless\n";
    return 1;
}

}  // namespace app
