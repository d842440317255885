// Writing sound as a 16-bit mono WAV file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "hosts/files/output_file.h"

namespace hosts::headless {

// Writes a WAV file as the sound comes, so that no recording needs to be held whole: the header
// first, then the samples in the order given. finish() fills in the lengths where the file can
// be rewound; written to a pipe or device they stay at the largest value, "length unknown".
class WavStream {
public:
    WavStream(std::string path, int sampleRate);
    // Into a file opened already: complete() then fills in the lengths, and its owner commits it.
    WavStream(int sampleRate, hosts::files::OutputFile& file);
    void write(std::span<const std::int16_t> samples);
    // False when anything could not be written; see OutputFile for what is left at the path then.
    bool finish();
    // The lengths alone, for a file its owner commits.
    void complete();
    const std::string& error() const { return file_.error(); }

private:
    void start(int sampleRate);

    std::optional<hosts::files::OutputFile> owned_;
    hosts::files::OutputFile& file_;
    std::uint64_t dataBytes_ = 0;
};

// False when the file cannot be written.
bool writeWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate);

}  // namespace hosts::headless
