// A backend with no window and no sound device: keys come from a script, sound goes to a recording.
#include "hosts/headless/headless_host.h"

#include <algorithm>

#include "machine/typed_text.h"

namespace hosts::headless {

HeadlessHost::HeadlessHost(std::string_view script) {
    std::size_t at = 0;
    while (at < script.size()) {
        const std::size_t lineEnd = std::min(script.find('\n', at), script.size());
        const std::vector<machine::Key> line = machine::keysOfText(script.substr(at, lineEnd - at), false);
        keys_.insert(keys_.end(), line.begin(), line.end());
        keys_.push_back(machine::Key{.kind = machine::Key::Kind::enter});
        at = lineEnd + 1;
    }
}

std::optional<machine::Key> HeadlessHost::waitKey(const machine::Screen& /*screen*/) {
    if (nextKey_ >= keys_.size()) {
        return std::nullopt;
    }
    return keys_[nextKey_++];
}

bool HeadlessHost::animationFrame(const machine::Screen& /*screen*/) {
    return true;
}

bool HeadlessHost::pause(const machine::Screen& /*screen*/, int /*milliseconds*/) {
    return true;
}

// Sound is rendered one sample at a time here, so the recording never holds a silence that the
// queue did not ask for: it goes on exactly where the last entry ended.
void HeadlessHost::makeRoom(machine::SoundQueue& queue) {
    while (queue.full()) {
        samples_.push_back(0);
        wave_.render(queue, std::span<std::int16_t>(&samples_.back(), 1));
    }
}

const std::vector<std::int16_t>& HeadlessHost::recording(machine::SoundQueue& queue) {
    wave_.render(queue, {});  // passes over entries of no length, which play nothing
    while (!wave_.idle(queue)) {
        samples_.push_back(0);
        wave_.render(queue, std::span<std::int16_t>(&samples_.back(), 1));
    }
    return samples_;
}

}  // namespace hosts::headless
