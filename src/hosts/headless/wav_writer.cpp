// Writing sound as a 16-bit mono WAV file.
#include "hosts/headless/wav_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace hosts::headless {
namespace {

// Streams 16-bit samples behind a 44-byte header. Both constructors go through start, which writes
// the header with placeholder lengths; write then appends samples and counts their bytes in
// dataBytes_, and complete uses that count to overwrite the two length fields. All samples must be
// written before complete or finish runs, because patching leaves the file position inside the
// file, not at its end.
constexpr std::uint32_t kBytesPerSample = 2;
constexpr std::uint32_t kUnknownLength = std::numeric_limits<std::uint32_t>::max();
constexpr long kRiffSizeAt = 4;
constexpr long kDataSizeAt = 40;

// Shifting makes the byte order independent of the machine: 0x1234 with size 2 gives 34, then 12.
// Size must not exceed 4, as a 32-bit value cannot be shifted by 32.
void putLittleEndian(std::vector<char>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}

void putText(std::vector<char>& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// The order and widths of the fields fix the offsets 4 and 40 that complete patches later, so a
// field added or resized here must move those constants too.
std::vector<char> header(std::uint32_t rate) {
    std::vector<char> bytes;
    putText(bytes, "RIFF");
    putLittleEndian(bytes, kUnknownLength, 4);
    putText(bytes, "WAVEfmt ");
    putLittleEndian(bytes, 16, 4);  // size of the format chunk
    putLittleEndian(bytes, 1, 2);   // PCM
    putLittleEndian(bytes, 1, 2);   // one channel
    putLittleEndian(bytes, rate, 4);
    putLittleEndian(bytes, rate * kBytesPerSample, 4);  // bytes per second
    putLittleEndian(bytes, kBytesPerSample, 2);         // bytes per frame
    putLittleEndian(bytes, 16, 2);                      // bits per sample
    putText(bytes, "data");
    putLittleEndian(bytes, kUnknownLength, 4);
    return bytes;
}

bool putAt(std::FILE* stream, long at, std::uint32_t value) {
    std::vector<char> bytes;
    putLittleEndian(bytes, value, 4);
    return std::fseek(stream, at, SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, bytes.size(), stream) == 4;
}

}  // namespace

// owned_ is declared before file_, so the OutputFile already exists when the reference is bound to
// it.
WavStream::WavStream(std::string path, int sampleRate)
    : owned_(std::in_place, std::move(path)), file_(*owned_) {
    start(sampleRate);
}

WavStream::WavStream(int sampleRate, hosts::files::OutputFile& file) : file_(file) {
    start(sampleRate);
}

void WavStream::start(int sampleRate) {
    if (file_.stream() != nullptr) {
        const std::vector<char> bytes = header(static_cast<std::uint32_t>(sampleRate));
        std::fwrite(bytes.data(), 1, bytes.size(), file_.stream());
    }
}

void WavStream::write(std::span<const std::int16_t> samples) {
    // After a first failed write the rest would fail the same way, or wait on a stalled pipe.
    if (file_.stream() == nullptr || std::ferror(file_.stream()) != 0) {
        return;
    }
    std::array<unsigned char, 4096> bytes{};
    while (!samples.empty()) {
        // The buffer holds 2048 samples, so 5000 go out as 2048, 2048 and 904.
        const std::size_t count = std::min(samples.size(), bytes.size() / kBytesPerSample);
        for (std::size_t i = 0; i < count; ++i) {
            const auto sample = static_cast<std::uint16_t>(samples[i]);
            bytes[2 * i] = static_cast<unsigned char>(sample & 0xFFU);
            bytes[2 * i + 1] = static_cast<unsigned char>(sample >> 8U);
        }
        if (std::fwrite(bytes.data(), 1, count * kBytesPerSample, file_.stream()) !=
            count * kBytesPerSample) {
            return;
        }
        // Only pieces written in full are counted, so the patched lengths do not include a piece
        // that was cut short.
        dataBytes_ += count * kBytesPerSample;
        samples = samples.subspan(count);
    }
}

bool WavStream::finish() {
    complete();
    return file_.commit();
}

void WavStream::complete() {
    std::FILE* stream = file_.stream();
    // A file rewound gets its lengths; one that cannot be rewound keeps "length unknown".
    if (stream != nullptr && std::fflush(stream) == 0 && std::fseek(stream, 0, SEEK_END) == 0) {
        // The cap leaves room for the 36 header bytes that the RIFF length also counts, so 36 +
        // data cannot wrap. 1000 samples give 2000 and 2036.
        const auto data =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(dataBytes_, kUnknownLength - 36));
        if (!putAt(stream, kRiffSizeAt, 36 + data) || !putAt(stream, kDataSizeAt, data)) {
            file_.fail(errno);
        }
    }
}

bool writeWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate) {
    WavStream wav(path, sampleRate);
    wav.write(samples);
    return wav.finish();
}

}  // namespace hosts::headless
