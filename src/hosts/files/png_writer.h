// Saving the screen as an unscaled PNG picture.
#pragma once

#include <string>

#include "machine/screen.h"

namespace hosts::files {

// False when the file cannot be written.
bool writePng(const std::string& path, const machine::Screen& screen);

}  // namespace hosts::files
