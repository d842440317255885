// A backend with no window and no sound device: keys come from a script, sound goes to a recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "machine/speaker.h"
#include "machine/square_wave.h"

namespace hosts::headless {

// Where a headless run's sound goes as it is rendered, in pieces of a few thousand samples.
class SampleSink {
public:
    virtual ~SampleSink() = default;
    virtual void samples(std::span<const std::int16_t> piece) = 0;
};

class HeadlessHost : public machine::Host, public machine::SoundDevice {
public:
    // Each line of the script (UTF-8) is typed, then Enter, as the window types the same text
    // with no key held: a letter is its letter key, so the machine's Caps Lock decides its case;
    // another character that the PC character set has is typed as that code; others, and control
    // characters, are not typed. When the script has run out, the program ends as a closed window
    // would.
    explicit HeadlessHost(std::string_view script);
    // The same for a script read a little at a time as the keys are asked for, so that a script
    // of any length takes no more memory than a short one. The buffer must outlive the host.
    explicit HeadlessHost(std::streambuf& script);

    std::optional<machine::Key> waitKey(const machine::Screen& screen) override;
    bool animationFrame(const machine::Screen& screen) override;
    // Nobody watches: the time passes at once.
    bool pause(const machine::Screen& screen, int milliseconds) override;
    void makeRoom(machine::SoundQueue& queue) override;

    // Sends the sound to `sink` as it is rendered instead of keeping it; the sink must outlive
    // the host. Set before anything is played.
    void sendSoundTo(SampleSink* sink) { sink_ = sink; }

    // Everything the speaker has played so far, in the game's own time: renders what is still
    // queued first. With a sink, all of it has gone there and nothing is kept.
    const std::vector<std::int16_t>& recording(machine::SoundQueue& queue);

protected:
    // A key of the script read already, or its end: waitKey answers without reading.
    bool keyPending() const { return nextPending_ < pending_.size() || ended_; }

private:
    void readPiece();
    void renderOne(machine::SoundQueue& queue);

    std::unique_ptr<std::streambuf> ownScript_;
    std::streambuf* script_;
    std::string piece_;                  // bytes of the line being read, never splitting a character
    std::vector<machine::Key> pending_;  // keys of the piece read last, from nextPending_ on
    std::size_t nextPending_ = 0;
    bool lineOpen_ = false;  // a byte of the line was read since its start
    bool ended_ = false;
    machine::SquareWave wave_{machine::kSampleRate};
    std::vector<std::int16_t> samples_;
    SampleSink* sink_ = nullptr;
};

}  // namespace hosts::headless
