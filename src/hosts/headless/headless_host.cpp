// A backend with no window and no sound device: keys come from a script, sound goes to a recording.
#include "hosts/headless/headless_host.h"

#include <algorithm>

#include "machine/codepage437.h"

namespace hosts::headless {
namespace {

// The next character of UTF-8 text starting at `at`, which moves past it; none for a byte that
// does not begin a well-formed sequence (only that byte is passed over).
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& at) {
    const auto byte = [&text](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    const unsigned char lead = byte(at);
    ++at;
    if (lead < 0x80U) {
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 1;
        value = lead & 0x1FU;
        smallest = 0x80;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 2;
        value = lead & 0x0FU;
        smallest = 0x800;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 3;
        value = lead & 0x07U;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0U) != 0x80U) {
            return std::nullopt;
        }
        value = (value << 6U) | (next & 0x3FU);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    at += length;
    return value;
}

bool isControl(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

}  // namespace

HeadlessHost::HeadlessHost(std::string_view script) {
    std::size_t at = 0;
    while (at < script.size()) {
        const std::size_t lineEnd = std::min(script.find('\n', at), script.size());
        const std::string_view line = script.substr(at, lineEnd - at);
        for (std::size_t i = 0; i < line.size();) {
            const std::optional<char32_t> character = decodeUtf8(line, i);
            if (!character || isControl(*character)) {
                continue;
            }
            const std::optional<std::uint8_t> code =
                *character < 0x80 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*character))
                                  : machine::codeOf(*character);
            if (code) {
                keys_.push_back(machine::Key{.kind = machine::Key::Kind::character, .code = *code});
            }
        }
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
