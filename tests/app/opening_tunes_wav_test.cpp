// The opening tunes as the program plays them: a headless start-up recorded to a WAV file, its
// notes found in the samples and measured by their zero crossings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/shared_figures.h"

namespace {

struct Recording {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t littleEndian(const std::vector<char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8U | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// A 16-bit mono WAV file; empty when it cannot be read as one.
Recording readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Recording recording;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return recording;
    }
    int channels = 0;
    int bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = littleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (body + size > bytes.size()) {
            break;
        }
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            channels = static_cast<int>(littleEndian(bytes, body + 2, 2));
            recording.sampleRate = static_cast<int>(littleEndian(bytes, body + 4, 4));
            bits = static_cast<int>(littleEndian(bytes, body + 14, 2));
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && channels == 1 && bits == 16) {
            for (std::size_t i = body; i + 1 < body + size; i += 2) {
                recording.samples.push_back(static_cast<std::int16_t>(littleEndian(bytes, i, 2)));
            }
        }
        at = body + size + (size & 1U);
    }
    return recording;
}

// One stretch of sound between silences, in seconds, with its pitch from the rising zero crossings.
struct Note {
    double start = 0.0;
    double seconds = 0.0;
    double hertz = 0.0;
};

std::vector<Note> notesOf(const Recording& recording) {
    constexpr int kQuiet = 300;  // of 32767; the edges of the wave pass through it at once
    const double rate = recording.sampleRate;
    const auto gap = static_cast<std::size_t>(0.01 * rate);  // the shortest silence between notes
    const std::vector<std::int16_t>& s = recording.samples;
    std::vector<Note> notes;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::abs(s[i]) <= kQuiet) {
            ++i;
        }
        if (i == s.size()) {
            break;
        }
        const std::size_t first = i;
        std::size_t last = i;
        std::vector<double> rising;
        int sign = s[i] > 0 ? 1 : -1;
        for (; i < s.size() && i - last <= gap; ++i) {
            if (std::abs(s[i]) <= kQuiet) {
                continue;
            }
            last = i;
            const int now = s[i] > 0 ? 1 : -1;
            if (now > sign) {
                rising.push_back(static_cast<double>(i) / rate);
            }
            sign = now;
        }
        Note note{static_cast<double>(first) / rate, static_cast<double>(last + 1 - first) / rate, 0.0};
        if (rising.size() >= 2) {
            note.hertz = static_cast<double>(rising.size() - 1) / (rising.back() - rising.front());
        }
        notes.push_back(note);
        i = last + 1;
    }
    return notes;
}

struct ExpectedNote {
    double hertz;
    double start;  // from the start of the first note
    double seconds;
};

// The notes of the three opening tunes at tempo 230; every pause is part of a silence.
const std::vector<ExpectedNote> kOpeningNotes = {
    {130.81, 0.0000, 0.3043}, {174.61, 0.3478, 0.1565}, {174.61, 0.6870, 0.1565}, {220.00, 0.8957, 0.1957},
    {130.81, 1.1565, 0.1957}, {174.61, 1.4174, 0.3913}, {130.81, 1.9391, 0.1957}, {174.61, 2.2000, 0.1565},
    {220.00, 2.4087, 0.1565}, {261.63, 2.6174, 0.1957}, {220.00, 2.8783, 0.1957}, {174.61, 3.2137, 0.1957},
    {130.81, 3.5491, 0.7826}, {130.81, 4.7665, 0.2609}, {174.61, 5.1143, 0.1957}, {174.61, 5.3752, 0.1957},
    {174.61, 5.6360, 0.1957}, {174.61, 5.8969, 0.1957}, {130.81, 6.4186, 0.2609}, {174.61, 6.7665, 0.1957},
    {174.61, 7.0273, 0.1957}, {174.61, 7.2882, 0.1957}, {174.61, 7.5491, 0.1957}, {261.63, 8.1578, 0.2609},
    {220.00, 8.5056, 0.3913}, {174.61, 9.0273, 0.1957}, {130.81, 9.2882, 0.2609}, {130.81, 9.6360, 0.2609},
    {174.61, 9.9839, 0.7826},
};
constexpr double kOpeningSeconds = test_support::kOpeningTunesSeconds;

TEST(OpeningTunes, PlayInTheRecordingOfAStartUpWithTheirPitchesAndLengths) {
    // The keys run out at the first shot.
    const std::filesystem::path keys = test_support::scratch("keys.txt");
    const std::filesystem::path wav = test_support::scratch("sound.wav");
    test_support::writeFile(keys, std::string(test_support::kSteadyStart));
    ASSERT_EQ(test_support::run("--headless --keys " + test_support::quoted(keys) +
                                " --time 10:20:30 --wav " + test_support::quoted(wav) + " >/dev/null 2>&1"),
              0);

    const Recording recording = readWav(wav.string());
    ASSERT_GT(recording.sampleRate, 0);
    const std::vector<Note> notes = notesOf(recording);
    ASSERT_EQ(notes.size(), kOpeningNotes.size());

    constexpr double kEdge = 0.003;  // each note fades in and out over about a millisecond
    const double origin = notes.front().start;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "note " << i + 1);
        EXPECT_NEAR(notes[i].hertz, kOpeningNotes[i].hertz, kOpeningNotes[i].hertz * 0.005);
        EXPECT_NEAR(notes[i].start - origin, kOpeningNotes[i].start, kEdge);
        EXPECT_NEAR(notes[i].seconds, kOpeningNotes[i].seconds, kEdge);
    }
    const double recorded = static_cast<double>(recording.samples.size()) / recording.sampleRate;
    EXPECT_GE(recorded, origin + kOpeningSeconds - kEdge);
}

}  // namespace
