// A backend with no window and no sound device: keys come from a script, sound goes to a recording.
#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <sstream>

#include "machine/typed_text.h"

namespace hosts::headless {

namespace {

constexpr std::size_t kPieceBytes = 4096;  // of a line, turned into keys at once
constexpr std::size_t kSinkPiece = 4096;   // samples handed to a sink at once

bool isEnd(std::streambuf::int_type byte) {
    return std::streambuf::traits_type::eq_int_type(byte, std::streambuf::traits_type::eof());
}

bool continuesACharacter(std::streambuf::int_type byte) {
    return !isEnd(byte) && (static_cast<unsigned>(byte) & 0xC0U) == 0x80U;
}

}  // namespace

HeadlessHost::HeadlessHost(std::string_view script)
    : ownScript_(std::make_unique<std::stringbuf>(std::string(script), std::ios::in)),
      script_(ownScript_.get()) {}

HeadlessHost::HeadlessHost(std::streambuf& script) : script_(&script) {}

// Reads the script up to a line end, its end, or a piece's length; a piece is never cut inside a
// character, as the bytes that may still belong to one are read with it. Its keys, and the
// line's Enter when the line ended, become the pending keys.
void HeadlessHost::readPiece() {
    piece_.clear();
    pending_.clear();
    nextPending_ = 0;
    bool lineEnded = false;
    while (piece_.size() < kPieceBytes) {
        const std::streambuf::int_type byte = script_->sbumpc();
        if (isEnd(byte)) {
            // The last line is ended by the end of the script as by a line end.
            ended_ = true;
            lineEnded = lineOpen_;
            break;
        }
        if (std::streambuf::traits_type::to_char_type(byte) == '\n') {
            lineEnded = true;
            break;
        }
        lineOpen_ = true;
        piece_ += std::streambuf::traits_type::to_char_type(byte);
    }
    for (int tail = 0; !lineEnded && !ended_ && tail < 3 && continuesACharacter(script_->sgetc()); ++tail) {
        piece_ += std::streambuf::traits_type::to_char_type(script_->sbumpc());
    }
    machine::appendKeysOfText(piece_, false, pending_);
    if (lineEnded) {
        pending_.push_back(machine::Key{.kind = machine::Key::Kind::enter});
        lineOpen_ = false;
    }
}

std::optional<machine::Key> HeadlessHost::waitKey(const machine::Screen& /*screen*/) {
    while (nextPending_ >= pending_.size()) {
        if (ended_) {
            return std::nullopt;
        }
        readPiece();
    }
    return pending_[nextPending_++];
}

bool HeadlessHost::animationFrame(const machine::Screen& /*screen*/) {
    return true;
}

bool HeadlessHost::pause(const machine::Screen& /*screen*/, int /*milliseconds*/) {
    return true;
}

void HeadlessHost::renderOne(machine::SoundQueue& queue) {
    samples_.push_back(0);
    wave_.render(queue, std::span<std::int16_t>(&samples_.back(), 1));
    if (sink_ != nullptr && samples_.size() >= kSinkPiece) {
        sink_->samples(samples_);
        samples_.clear();
    }
}

// Sound is rendered one sample at a time here, so the recording never holds a silence that the
// queue did not ask for: it goes on exactly where the last entry ended.
void HeadlessHost::makeRoom(machine::SoundQueue& queue) {
    while (queue.full()) {
        renderOne(queue);
    }
}

const std::vector<std::int16_t>& HeadlessHost::recording(machine::SoundQueue& queue) {
    wave_.render(queue, {});  // passes over entries of no length, which play nothing
    while (!wave_.idle(queue)) {
        renderOne(queue);
    }
    if (sink_ != nullptr && !samples_.empty()) {
        sink_->samples(samples_);
        samples_.clear();
    }
    return samples_;
}

}  // namespace hosts::headless
