// The WAV file of a recording.
#include "hosts/headless/wav_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace hosts::headless {
namespace {

// Reads WAV files back byte by byte and checks the header fields and samples, with this function
// putting the little-endian numbers together. writeWav writes a recording in one go, while
// WavStream takes it in pieces and needs finish() at the end. The same samples must give the same
// file either way. A pipe cannot be rewound to fill in the lengths, so there they stay at their
// largest value.
std::uint32_t littleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    // Starts at the highest byte, which is stored last: 02 01 gives 1 × 256 + 2 = 258.
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8U) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

TEST(WavWriter, SixteenBitMonoPcm) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                       ("wav_writer_test_" + std::to_string(getpid()) + ".wav");
    // Both ends of the range and both signs, and 258, whose two bytes differ, so that swapping
    // them would give 513.
    const std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768, 258};
    ASSERT_TRUE(writeWav(path.string(), samples, 44100));
    std::ifstream file(path, std::ios::binary);
    // The extra brackets keep this from being read as the declaration of a function.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44 + 2 * samples.size());
    const auto text = [&bytes](std::size_t at) {
        return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
    };
    EXPECT_EQ(text(0), "RIFF");
    // The length leaves out the first 8 bytes, the tag and the length itself: 56 − 8 = 48 here.
    EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(text(8), "WAVE");
    EXPECT_EQ(text(12), "fmt ");
    EXPECT_EQ(littleEndian(bytes, 16, 4), 16U);
    EXPECT_EQ(littleEndian(bytes, 20, 2), 1U);  // PCM
    EXPECT_EQ(littleEndian(bytes, 22, 2), 1U);  // mono
    EXPECT_EQ(littleEndian(bytes, 24, 4), 44100U);
    // Bytes per second: 44100 samples of 2 bytes.
    EXPECT_EQ(littleEndian(bytes, 28, 4), 88200U);
    EXPECT_EQ(littleEndian(bytes, 32, 2), 2U);
    EXPECT_EQ(littleEndian(bytes, 34, 2), 16U);
    EXPECT_EQ(text(36), "data");
    EXPECT_EQ(littleEndian(bytes, 40, 4), 2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The cast to 16 bits brings the sign back: 0xFFFF becomes −1.
        EXPECT_EQ(static_cast<std::int16_t>(littleEndian(bytes, 44 + 2 * i, 2)), samples[i]) << i;
    }
    std::filesystem::remove(path);
}

TEST(WavWriter, ReportsAFileThatCannotBeWritten) {
    EXPECT_FALSE(writeWav("/nonexistent-folder/out.wav", std::vector<std::int16_t>{1, 2}, 48000));
}

// Written as it comes, in pieces, the file is the one written whole; into a pipe, which cannot be
// rewound, the lengths say "unknown".
TEST(WavStream, PiecesMakeTheWholeFileAndAPipeGetsUnknownLengths) {
    const std::filesystem::path whole = std::filesystem::path(::testing::TempDir()) /
                                        ("wav_stream_whole_" + std::to_string(getpid()) + ".wav");
    const std::filesystem::path pieces = std::filesystem::path(::testing::TempDir()) /
                                         ("wav_stream_pieces_" + std::to_string(getpid()) + ".wav");
    std::vector<std::int16_t> samples(10000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The cast wraps round, so the values cover both signs: 886 × 37 = 32782 becomes −32754.
        samples[i] = static_cast<std::int16_t>(i * 37);
    }
    ASSERT_TRUE(writeWav(whole.string(), samples, 48000));
    {
        WavStream stream(pieces.string(), 48000);
        const std::span<const std::int16_t> all(samples);
        // Uneven pieces, 1 + 4999 + 5000 = 10000 samples, with the first only one sample long.
        stream.write(all.first(1));
        stream.write(all.subspan(1, 4999));
        stream.write(all.subspan(5000));
        ASSERT_TRUE(stream.finish()) << stream.error();
    }
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    };
    const std::vector<unsigned char> expected = read(whole);
    EXPECT_EQ(read(pieces), expected);
    std::filesystem::remove(whole);
    std::filesystem::remove(pieces);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        // Opens the writing end of the pipe by a path, as the stream takes no descriptor. The 244
        // bytes fit into the pipe, so the stream can finish before anything is read.
        WavStream stream("/dev/fd/" + std::to_string(ends[1]), 48000);
        stream.write(std::span<const std::int16_t>(samples).first(100));
        ASSERT_TRUE(stream.finish()) << stream.error();
    }
    ::close(ends[1]);
    // Room for one byte more than expected, so that a file that is too long shows up in the count.
    std::vector<unsigned char> piped(44 + 200 + 1);
    std::size_t got = 0;
    // Reads until the end of the pipe, which comes only once every writing end is closed: the one
    // of the stream, gone with its block, and ends[1].
    for (ssize_t n = 0; (n = ::read(ends[0], piped.data() + got, piped.size() - got)) > 0;) {
        got += static_cast<std::size_t>(n);
    }
    ::close(ends[0]);
    ASSERT_EQ(got, 44U + 200U);
    EXPECT_EQ(littleEndian(piped, 4, 4), 0xFFFFFFFFU);
    EXPECT_EQ(littleEndian(piped, 40, 4), 0xFFFFFFFFU);
    // Apart from the two lengths the pipe gets the same sound: its 100 samples equal the first 200
    // bytes of sound in the whole file.
    EXPECT_TRUE(std::equal(piped.begin() + 44, piped.begin() + 244, expected.begin() + 44));
}

}  // namespace
}  // namespace hosts::headless
