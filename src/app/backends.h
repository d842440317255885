// The two backends the program runs in: a window with sound, or headless from a keys file.
#pragma once

#include "app/command_line.h"

namespace app {

int runHeadless(const CommandLine& commandLine);
int runWindow(const CommandLine& commandLine);

}  // namespace app
