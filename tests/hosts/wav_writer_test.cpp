// The WAV file of a recording.
#include "hosts/headless/wav_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hosts::headless {
namespace {

std::uint32_t littleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8U) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

TEST(WavWriter, SixteenBitMonoPcm) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) /
                                       ("wav_writer_test_" + std::to_string(getpid()) + ".wav");
    const std::vector<std::int16_t> samples{0, 1, -1, 32767, -32768, 258};
    ASSERT_TRUE(writeWav(path.string(), samples, 44100));
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44 + 2 * samples.size());
    const auto text = [&bytes](std::size_t at) {
        return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
    };
    EXPECT_EQ(text(0), "RIFF");
    EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(text(8), "WAVE");
    EXPECT_EQ(text(12), "fmt ");
    EXPECT_EQ(littleEndian(bytes, 16, 4), 16U);
    EXPECT_EQ(littleEndian(bytes, 20, 2), 1U);  // PCM
    EXPECT_EQ(littleEndian(bytes, 22, 2), 1U);  // mono
    EXPECT_EQ(littleEndian(bytes, 24, 4), 44100U);
    EXPECT_EQ(littleEndian(bytes, 28, 4), 88200U);
    EXPECT_EQ(littleEndian(bytes, 32, 2), 2U);
    EXPECT_EQ(littleEndian(bytes, 34, 2), 16U);
    EXPECT_EQ(text(36), "data");
    EXPECT_EQ(littleEndian(bytes, 40, 4), 2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(static_cast<std::int16_t>(littleEndian(bytes, 44 + 2 * i, 2)), samples[i]) << i;
    }
    std::filesystem::remove(path);
}

TEST(WavWriter, ReportsAFileThatCannotBeWritten) {
    EXPECT_FALSE(writeWav("/nonexistent-folder/out.wav", std::vector<std::int16_t>{1, 2}, 48000));
}

}  // namespace
}  // namespace hosts::headless
