// Stands in for headless runs in the browser build, which has no files to type from or write to.
#include <cstdio>

#include "app/backends.h"

namespace app {

int runHeadless(const CommandLine& /*commandLine*/) {
    std::fputs("shellduel: headless runs belong to the desktop program\n", stderr);
    return 1;
}

}  // namespace app
