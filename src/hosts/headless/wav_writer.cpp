// Writing sound as a 16-bit mono WAV file.
#include "hosts/headless/wav_writer.h"

#include <cstddef>
#include <fstream>
#include <string_view>
#include <vector>

namespace hosts::headless {
namespace {

void putLittleEndian(std::vector<char>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}

void putText(std::vector<char>& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

}  // namespace

bool writeWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate) {
    constexpr std::uint32_t kBytesPerSample = 2;
    constexpr std::size_t kHeaderBytes = 44;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    std::vector<char> bytes;
    bytes.reserve(kHeaderBytes + dataBytes);
    putText(bytes, "RIFF");
    putLittleEndian(bytes, 36 + dataBytes, 4);
    putText(bytes, "WAVEfmt ");
    putLittleEndian(bytes, 16, 4);  // size of the format chunk
    putLittleEndian(bytes, 1, 2);   // PCM
    putLittleEndian(bytes, 1, 2);   // one channel
    putLittleEndian(bytes, rate, 4);
    putLittleEndian(bytes, rate * kBytesPerSample, 4);  // bytes per second
    putLittleEndian(bytes, kBytesPerSample, 2);         // bytes per frame
    putLittleEndian(bytes, 16, 2);                      // bits per sample
    putText(bytes, "data");
    putLittleEndian(bytes, dataBytes, 4);
    for (const std::int16_t sample : samples) {
        putLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}

}  // namespace hosts::headless
