// Writing sound as a 16-bit mono WAV file.
#include "platform/wav_writer.h"

#include <array>
#include <cstddef>
#include <fstream>

namespace platform {
namespace {

// Writes samples as a 44-byte RIFF header and then the data, numbers low byte first whatever the
// machine's own order. The sizes come from the sample count beforehand, so nothing is patched
// afterwards. Write errors stay in the stream's state and decide the result at the end.
void putLittleEndian(std::ofstream& file, std::uint32_t value, int bytes) {
    std::array<char, 4> data{};
    for (int i = 0; i < bytes; ++i) {
        data[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFFU);
    }
    file.write(data.data(), bytes);
}

}  // namespace

bool writeWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    constexpr std::uint32_t kBytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    file.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, so 100 samples give 236.
    putLittleEndian(file, 36 + dataBytes, 4);
    file.write("WAVE", 4);
    file.write("fmt ", 4);
    putLittleEndian(file, 16, 4);  // size of the format chunk
    putLittleEndian(file, 1, 2);   // PCM
    putLittleEndian(file, 1, 2);   // one channel
    putLittleEndian(file, rate, 4);
    putLittleEndian(file, rate * kBytesPerSample, 4);  // bytes per second
    putLittleEndian(file, kBytesPerSample, 2);         // bytes per frame
    putLittleEndian(file, 16, 2);                      // bits per sample
    file.write("data", 4);
    putLittleEndian(file, dataBytes, 4);
    for (const std::int16_t sample : samples) {
        putLittleEndian(file, static_cast<std::uint16_t>(sample), 2);
    }
    // Closing flushes what is still buffered, so a failure there also reaches the result.
    file.close();
    return static_cast<bool>(file);
}

}  // namespace platform
