// Whole runs of the program with no window: the files a run leaves behind.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/shared_figures.h"

namespace {

// What the run types, and what must show at its end. Change these when the game's dialogue
// changes; every other check holds for any run.
// The start-up questions answered; the keys run out at the first shot, under the panel's headings.
const std::string kKeys(test_support::kSteadyStart);
const std::string kShownAtTheEnd = "ANGLE,SPEED MEN";
// Everything the speaker played in that run: the three opening tunes.
constexpr double kSoundSeconds = test_support::kOpeningTunesSeconds;

constexpr int kSampleRate = 48000;

using test_support::quoted;
using test_support::readFile;
using test_support::run;
using test_support::scratch;

// The number of characters of a UTF-8 line.
std::size_t characters(const std::string& line) {
    std::size_t count = 0;
    for (const char c : line) {
        count += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1U : 0U;
    }
    return count;
}

std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8U) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(keysFile, std::ios::binary) << kKeys;
        std::filesystem::remove(pngFile);
        std::filesystem::remove(dumpFile);
        std::filesystem::remove(wavFile);
    }
    std::string outputs() const {
        return "--screenshot " + quoted(pngFile) + " --text-dump " + quoted(dumpFile) + " --wav " +
               quoted(wavFile);
    }

    std::filesystem::path keysFile = scratch("keys.txt");
    std::filesystem::path pngFile = scratch("screen.png");
    std::filesystem::path dumpFile = scratch("dump.txt");
    std::filesystem::path wavFile = scratch("sound.wav");
};

TEST_F(HeadlessRunTest, LeavesThePictureTheTextAndTheSound) {
    ASSERT_EQ(run("--headless --keys " + quoted(keysFile) + " --time 12:34:56 " + outputs()), 0);

    // The picture: the screen unscaled, every pixel in a colour of the adapter.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, pngFile.c_str()), 0) << image.message;
    image.format = PNG_FORMAT_RGB;
    EXPECT_TRUE(image.width == 320 || image.width == 640) << image.width;
    EXPECT_EQ(image.height, 200U);
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0) << image.message;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const int level = pixels[i];
        ASSERT_TRUE(level == 0x00 || level == 0x55 || level == 0xAA || level == 0xFF) << "byte " << i;
    }

    // The text: 25 rows as wide as the screen, showing what the run left there.
    std::istringstream dump(readFile(dumpFile));
    std::vector<std::string> rows;
    for (std::string row; std::getline(dump, row);) {
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 25U);
    for (const std::string& row : rows) {
        EXPECT_EQ(characters(row), image.width / 8) << row;
    }
    EXPECT_NE(readFile(dumpFile).find(kShownAtTheEnd), std::string::npos);

    // The sound: a 16-bit mono WAV exactly as long as what was played.
    const std::string wav = readFile(wavFile);
    ASSERT_GE(wav.size(), 44U);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(littleEndian(wav, 22, 2), 1U);
    EXPECT_EQ(littleEndian(wav, 24, 4), static_cast<std::uint32_t>(kSampleRate));
    EXPECT_EQ(littleEndian(wav, 34, 2), 16U);
    EXPECT_EQ(wav.substr(36, 4), "data");
    const std::uint32_t dataBytes = littleEndian(wav, 40, 4);
    EXPECT_EQ(dataBytes, wav.size() - 44);
    EXPECT_EQ(dataBytes / 2, std::llround(kSoundSeconds * kSampleRate));
}

TEST_F(HeadlessRunTest, SameKeysAndTimeGiveTheSameRunAndStandardInputWorks) {
    ASSERT_EQ(run("--headless --keys " + quoted(keysFile) + " --time 01:02:03 " + outputs()), 0);
    const std::string picture = readFile(pngFile);
    const std::string text = readFile(dumpFile);
    const std::string sound = readFile(wavFile);
    ASSERT_EQ(run("--headless --keys - --time 01:02:03 " + outputs() + " < " + quoted(keysFile)), 0);
    EXPECT_EQ(readFile(pngFile), picture);
    EXPECT_EQ(readFile(dumpFile), text);
    EXPECT_EQ(readFile(wavFile), sound);
}

TEST_F(HeadlessRunTest, NoKeysEndsTheRunCleanly) {
    std::ofstream(keysFile, std::ios::binary | std::ios::trunc).close();
    EXPECT_EQ(run("--headless --keys " + quoted(keysFile) + " " + outputs()), 0);
    EXPECT_TRUE(std::filesystem::exists(pngFile));
    EXPECT_TRUE(std::filesystem::exists(wavFile));
}

TEST_F(HeadlessRunTest, AnUnreadableKeysFileIsStatusTwo) {
    EXPECT_EQ(run("--headless --keys " + quoted(scratch("missing.txt")) + " 2>/dev/null"), 2);
    EXPECT_FALSE(std::filesystem::exists(pngFile));
}

TEST_F(HeadlessRunTest, AnOutputThatCannotBeWrittenIsReported) {
    EXPECT_EQ(run("--headless --keys " + quoted(keysFile) + " --wav /nonexistent-folder/x.wav 2>/dev/null"),
              1);
}

}  // namespace
