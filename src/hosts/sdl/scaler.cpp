// Enlarges the screen's frame into the window's box: sharp whole-factor pixels, edges blended.
#include "hosts/sdl/scaler.h"

#include <algorithm>
#include <cstring>

namespace hosts::sdl {
namespace {

constexpr std::uint32_t kFull = 256;

// weight/256 of b and the rest of a, each colour channel on its own.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    const std::uint32_t keep = kFull - weight;
    const std::uint32_t redBlue = ((a & 0x00FF00FFU) * keep + (b & 0x00FF00FFU) * weight) >> 8U;
    const std::uint32_t green = ((a & 0x0000FF00U) * keep + (b & 0x0000FF00U) * weight) >> 8U;
    return (a & 0xFF000000U) | (redBlue & 0x00FF00FFU) | (green & 0x0000FF00U);
}

}  // namespace

std::vector<Scaler::Tap> Scaler::taps(int source, int box) {
    std::vector<Tap> result(static_cast<std::size_t>(box));
    const long long factor = std::max(1, (box + source - 1) / source);
    const long long copy = factor * source;  // the whole-factor copy's length
    for (int d = 0; d < box; ++d) {
        // The centre of box pixel d in the copy, in 1/256 of a copy pixel, minus half a pixel:
        // smoothing takes the two copy pixels around it.
        const long long at = ((2LL * d + 1) * copy * kFull) / (2LL * box) - kFull / 2;
        const long long clamped = std::clamp<long long>(at, 0, (copy - 1) * kFull);
        const long long left = clamped / kFull;
        const long long right = std::min(left + 1, copy - 1);
        Tap& tap = result[static_cast<std::size_t>(d)];
        tap.from = static_cast<int>(left / factor);
        // Only where the two copy pixels belong to different source pixels is there a blend.
        tap.weight = right / factor != left / factor ? static_cast<std::uint32_t>(clamped % kFull) : 0;
    }
    return result;
}

void Scaler::prepare(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight) {
    if (sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_ && boxWidth == boxWidth_ &&
        boxHeight == boxHeight_) {
        return;
    }
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    boxWidth_ = std::max(0, boxWidth);
    boxHeight_ = std::max(0, boxHeight);
    if (sourceWidth <= 0 || sourceHeight <= 0 || boxWidth_ == 0 || boxHeight_ == 0) {
        boxWidth_ = 0;
        boxHeight_ = 0;
        across_.clear();
        down_.clear();
        return;
    }
    across_ = taps(sourceWidth, boxWidth_);
    down_ = taps(sourceHeight, boxHeight_);
    upper_.assign(static_cast<std::size_t>(boxWidth_), 0);
    lower_.assign(static_cast<std::size_t>(boxWidth_), 0);
}

void Scaler::widenRow(const std::uint32_t* source, std::uint32_t* out) const {
    for (const Tap& tap : across_) {
        const std::uint32_t here = source[tap.from];
        *out++ = tap.weight == 0 ? here : blend(here, source[tap.from + 1], tap.weight);
    }
}

void Scaler::scale(std::span<const std::uint32_t> source, std::uint32_t* box, int pitch) {
    scaleRows(source, box, pitch, 0, sourceHeight_ - 1);
}

Scaler::Rows Scaler::scaleRows(std::span<const std::uint32_t> source, std::uint32_t* box, int pitch,
                               int first, int last) {
    Rows written{boxHeight_, 0};
    if (boxWidth_ == 0 ||
        source.size() < static_cast<std::size_t>(sourceWidth_) * static_cast<std::size_t>(sourceHeight_)) {
        return {};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(boxWidth_) * sizeof(std::uint32_t);
    int upperRow = -1;  // which source rows upper_ and lower_ hold
    int lowerRow = -1;
    for (int row = 0; row < boxHeight_; ++row) {
        const Tap& tap = down_[static_cast<std::size_t>(row)];
        std::uint32_t* const out = box;
        box += pitch;
        const int lowest = tap.weight == 0 ? tap.from : tap.from + 1;
        if (lowest < first || tap.from > last) {
            continue;
        }
        written.begin = std::min(written.begin, row);
        written.end = row + 1;
        if (upperRow != tap.from) {
            if (lowerRow == tap.from) {
                std::swap(upper_, lower_);
                lowerRow = -1;
            } else {
                widenRow(source.data() +
                             static_cast<std::size_t>(tap.from) * static_cast<std::size_t>(sourceWidth_),
                         upper_.data());
            }
            upperRow = tap.from;
        }
        if (tap.weight == 0) {
            // Another copy of a source row: the most common case by far.
            std::memcpy(out, upper_.data(), rowBytes);
            continue;
        }
        if (lowerRow != tap.from + 1) {
            widenRow(source.data() +
                         static_cast<std::size_t>(tap.from + 1) * static_cast<std::size_t>(sourceWidth_),
                     lower_.data());
            lowerRow = tap.from + 1;
        }
        for (std::size_t x = 0; x < upper_.size(); ++x) {
            out[x] = blend(upper_[x], lower_[x], tap.weight);
        }
    }
    return written.end == 0 ? Rows{} : written;
}

}  // namespace hosts::sdl
