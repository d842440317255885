// The characters of the text grid as UTF-8, for checking what a run left on the screen.
#pragma once

#include <string>

#include "machine/screen.h"

namespace hosts::files {

// One line per text row, trailing spaces kept, each code shown as its Unicode character.
std::string textDump(const machine::Screen& screen);

}  // namespace hosts::files
