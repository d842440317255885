// Writing sound as a 16-bit mono WAV file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace hosts::headless {

// False when the file cannot be written.
bool writeWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate);

}  // namespace hosts::headless
