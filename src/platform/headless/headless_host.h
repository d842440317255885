// A backend with no window and no sound device: keys come from a script, sound goes to a recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/speaker.h"
#include "platform/square_wave.h"

namespace platform {

inline constexpr int kRecordingSampleRate = 48000;

class HeadlessHost : public Host, public SoundDevice {
public:
    // Each line of the script (UTF-8) is typed, then Enter. A character that the PC character set
    // has is typed as that code; others, and control characters, are not typed. When the script
    // has run out, the program ends as a closed window would.
    explicit HeadlessHost(std::string_view script);

    std::optional<Key> waitKey(const Screen& screen) override;
    bool animationFrame(const Screen& screen) override;
    void makeRoom(SoundQueue& queue) override;

    // Everything the speaker has played so far, in the game's own time: renders what is still
    // queued first.
    const std::vector<std::int16_t>& recording(SoundQueue& queue);

private:
    std::vector<Key> keys_;
    std::size_t nextKey_ = 0;
    SquareWave wave_{kRecordingSampleRate};
    std::vector<std::int16_t> samples_;
};

}  // namespace platform
