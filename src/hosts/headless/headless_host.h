// A backend with no window and no sound device: keys come from a script, sound goes to a recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/host.h"
#include "machine/speaker.h"
#include "machine/square_wave.h"

namespace hosts::headless {

inline constexpr int kRecordingSampleRate = 48000;

class HeadlessHost : public machine::Host, public machine::SoundDevice {
public:
    // Each line of the script (UTF-8) is typed, then Enter, as the window types the same text
    // with no key held: a letter is its letter key, so the machine's Caps Lock decides its case;
    // another character that the PC character set has is typed as that code; others, and control
    // characters, are not typed. When the script has run out, the program ends as a closed window
    // would.
    explicit HeadlessHost(std::string_view script);

    std::optional<machine::Key> waitKey(const machine::Screen& screen) override;
    bool animationFrame(const machine::Screen& screen) override;
    // Nobody watches: the time passes at once.
    bool pause(const machine::Screen& screen, int milliseconds) override;
    void makeRoom(machine::SoundQueue& queue) override;

    // Everything the speaker has played so far, in the game's own time: renders what is still
    // queued first.
    const std::vector<std::int16_t>& recording(machine::SoundQueue& queue);

private:
    std::vector<machine::Key> keys_;
    std::size_t nextKey_ = 0;
    machine::SquareWave wave_{kRecordingSampleRate};
    std::vector<std::int16_t> samples_;
};

}  // namespace hosts::headless
