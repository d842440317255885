// The headless backend: typing a script and recording the speaker.
#include "hosts/headless/headless_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "machine/screen.h"

namespace hosts::headless {
namespace {

// What the host types, as text: characters as they are, letter keys as capitals (never a
// character: a letter typed is always its key), Enter as '|', anything else as '?'.
std::string typed(HeadlessHost& host) {
    const machine::Screen screen;
    std::string text;
    // The loop ends only when the host has no key left, so the text holds the whole script.
    while (const std::optional<machine::Key> key = host.waitKey(screen)) {
        if (key->kind == machine::Key::Kind::enter) {
            text += '|';
        } else if (key->kind == machine::Key::Kind::character) {
            // Codes from 128 up become single raw bytes, which is why the table expects values
            // such as \x82.
            text += static_cast<char>(key->code);
        } else if (key->kind == machine::Key::Kind::letter && !key->shift) {
            // Letter keys carry the lower-case code, so 'y' becomes 'Y'. A shifted letter would
            // show as '?', so "yY" giving "YY" also proves that capitals are typed without shift.
            text += static_cast<char>(key->code - 'a' + 'A');
        } else {
            text += '?';
        }
    }
    return text;
}

struct ScriptCase {
    const char* name;
    std::string script;
    // Written in the notation of typed(), with '|' for Enter.
    std::string keys;
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.name;
}

class HeadlessScriptTest : public ::testing::TestWithParam<ScriptCase> {};

// Hands out its text one byte at a time, as a slow pipe may, so that no character arrives whole.
class ByteByByte final : public std::streambuf {
public:
    explicit ByteByByte(std::string text) : text_(std::move(text)) {}

protected:
    // The stream calls this whenever its read window is used up; each call opens a window of
    // exactly one byte.
    int_type underflow() override {
        if (next_ >= text_.size()) {
            return traits_type::eof();
        }
        char* at = text_.data() + next_++;
        setg(at, at, at + 1);
        // The conversion keeps a 0xFF byte, which the invalid UTF-8 case contains, from being
        // taken for the end of the stream.
        return traits_type::to_int_type(*at);
    }

private:
    // The read window points into this string, so it must not change while the stream is being
    // read.
    std::string text_;
    std::size_t next_ = 0;
};

TEST_P(HeadlessScriptTest, TypesEachLineThenEnter) {
    HeadlessHost host(GetParam().script);
    EXPECT_EQ(typed(host), GetParam().keys);
}

TEST_P(HeadlessScriptTest, TypesTheSameReadAByteAtATime) {
    // Declared before the host that reads from it, so it is destroyed after it.
    ByteByByte script(GetParam().script);
    HeadlessHost host(script);
    EXPECT_EQ(typed(host), GetParam().keys);
}

// Characters found in the PC set are typed as their code: U+2192 becomes 26, or \x1A. Those
// outside it, control characters and broken sequences are dropped without a '?'. A sequence cut
// short by a newline must not swallow that newline, hence "X|Y|". A last line without a newline
// still gets its Enter, but an empty script types nothing. Some literals are split because a hex
// escape would otherwise take in a following letter such as b or c.
INSTANTIATE_TEST_SUITE_P(
    Table, HeadlessScriptTest,
    ::testing::Values(ScriptCase{"Lines", "0\nN\n45,30\n", "0|N|45,30|"},
                      ScriptCase{"LettersOfEitherCase", "yY\n", "YY|"},
                      ScriptCase{"LastLineWithoutNewline", "a\nbc", "A|BC|"},
                      ScriptCase{"WindowsLineEnds", "y\r\n\r\nz\r\n", "Y||Z|"},
                      ScriptCase{"EmptyLines", "\n\n", "||"}, ScriptCase{"Empty", "", ""},
                      ScriptCase{"ControlCharacters",
                                 std::string("a\tb\x01"
                                             "c\x7f\x1b"
                                             "d\n",
                                             9),
                                 "ABCD|"},
                      ScriptCase{"PcCharacters", "\xC3\xA9\xE2\x86\x92\xE2\x86\x90\xC2\xBD\n",
                                 "\x82\x1A\x1B\xAB|"},
                      ScriptCase{"UnknownCharacters",
                                 "a\xE2\x82\xAC"
                                 "b\xF0\x9F\x98\x80"
                                 "c\xC2\x85\n",
                                 "ABC|"},
                      ScriptCase{"InvalidUtf8",
                                 "a\xFF"
                                 "b\xC0\xAF"
                                 "c\xED\xA0\x80"
                                 "d\x80\n",
                                 "ABCD|"},
                      ScriptCase{"TruncatedAtTheEnd", "x\xE2\x86", "X|"},
                      ScriptCase{"TruncatedBeforeANewline",
                                 "x\xE2\n"
                                 "y\xF0\x9F\x98\n",
                                 "X|Y|"}),
    [](const ::testing::TestParamInfo<ScriptCase>& param) { return std::string(param.param.name); });

TEST(HeadlessHost, KeysRunOutForGoodAndAnimationsNeverWait) {
    HeadlessHost host("q");
    const machine::Screen screen;
    ASSERT_TRUE(host.waitKey(screen).has_value());
    // The second key is the Enter added after the unfinished line "q".
    ASSERT_TRUE(host.waitKey(screen).has_value());
    EXPECT_FALSE(host.waitKey(screen).has_value());
    EXPECT_FALSE(host.waitKey(screen).has_value());
    EXPECT_TRUE(host.animationFrame(screen));
}

TEST(HeadlessHost, RecordsEverythingQueuedBackToBack) {
    HeadlessHost host("");
    machine::Speaker speaker;
    speaker.setDevice(&host);
    // More than the queue holds, so the host must make room by playing some into the recording.
    double total = 0.0;
    for (int n = 0; n < 600; ++n) {
        // Lengths cycle through one to four quarters of 1/18.2 second, so they do not fall on
        // whole samples.
        const double seconds = (1 + n % 4) / 18.2 / 4.0;
        speaker.queue(machine::SoundEntry{static_cast<float>(300 + n), seconds, 0.0});
        total += seconds;
    }
    speaker.tone(179.0F, 3.0F);
    // The length given to tone() counts in units of 1/18.2 second, unlike the seconds of a
    // SoundEntry.
    total += 3.0 / 18.2;
    const std::vector<std::int16_t>& samples = host.recording(speaker.entries());
    // The total is rounded once, at the end. Rounding each of the 601 sounds by itself could let
    // the errors add up and miss this count.
    EXPECT_EQ(static_cast<long long>(samples.size()), std::llround(total * machine::kSampleRate));
    // Asking for the recording plays whatever was still queued, which leaves the queue empty.
    EXPECT_TRUE(speaker.entries().empty());
    EXPECT_EQ(host.recording(speaker.entries()).size(), samples.size()) << "nothing new: nothing added";
}

// Collects what a host sends, piece by piece.
class Collector final : public SampleSink {
public:
    void samples(std::span<const std::int16_t> piece) override {
        ++pieces;
        // Copies the samples, so the collector keeps no view into memory it does not own.
        all.insert(all.end(), piece.begin(), piece.end());
    }
    std::vector<std::int16_t> all;
    int pieces = 0;
};

// Queues a minute of notes, many more than the queue holds.
void playAMinute(machine::Speaker& speaker) {
    for (int n = 0; n < 400; ++n) {
        // 400 notes of 0.15 seconds make 60 seconds, and each has its own pitch, so a lost or
        // swapped note changes the samples.
        speaker.queue(machine::SoundEntry{static_cast<float>(200 + 7 * n), 0.15, 0.0});
    }
}

TEST(HeadlessHost, SoundSentAwayInPiecesIsTheSoundItWouldKeep) {
    HeadlessHost keeping("");
    machine::Speaker kept;
    kept.setDevice(&keeping);
    playAMinute(kept);
    const std::vector<std::int16_t> whole = keeping.recording(kept.entries());

    HeadlessHost sending("");
    Collector sink;
    // Set before the first note is queued, because sound already leaves the host while the queue
    // is being filled.
    sending.sendSoundTo(&sink);
    machine::Speaker sent;
    sent.setDevice(&sending);
    playAMinute(sent);
    // This must come before the recording() call below: the last notes are still queued here, so
    // the sink is short of the whole.
    EXPECT_LT(sink.all.size(), whole.size()) << "nothing may wait for the end to be sent";
    // The call also plays the remaining notes into the sink, which makes the full comparison on
    // the next line possible.
    EXPECT_TRUE(sending.recording(sent.entries()).empty()) << "a host that sends keeps nothing";
    EXPECT_EQ(sink.all, whole);
    // Guards against the sound arriving in a few large blocks.
    EXPECT_GT(sink.pieces, 100);
}

TEST(HeadlessHost, EntriesOfNoLengthRecordNothing) {
    HeadlessHost host("");
    machine::Speaker speaker;
    speaker.setDevice(&host);
    // With 0 seconds there is nothing to play, whatever the frequency, so not even one sample may
    // be added.
    speaker.queue(machine::SoundEntry{440.0F, 0.0, 0.0});
    speaker.queue(machine::SoundEntry{0.0F, 0.0, 0.0});
    EXPECT_TRUE(host.recording(speaker.entries()).empty());
}

}  // namespace
}  // namespace hosts::headless
