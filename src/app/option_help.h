// What --help prints: every option the program shows, with its type and text, and the window's keys.
#pragma once

#include <string>

namespace app {

std::string helpText();

}  // namespace app
