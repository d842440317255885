// Turning the screen into colours, for windows and screenshots.
#include "machine/frame.h"

#include <cstddef>

namespace machine {

// Converts the four colours once, then looks each pixel up in that table, packing the rows into
// out without gaps.
void renderFrame(const Screen& screen, std::span<std::uint32_t> out) {
    std::array<std::uint32_t, 4> argb{};
    const std::array<Rgb, 4> colours = screen.colours();
    for (std::size_t index = 0; index < argb.size(); ++index) {
        argb[index] = argbOf(colours[index]);
    }
    const int width = screen.width();
    std::size_t at = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
        const std::span<const std::uint8_t> row = screen.pixelRow(y);
        // When out is too short, the remaining pixels are dropped.
        for (int x = 0; x < width && at < out.size(); ++x) {
            // The mask keeps the index inside the table: 5 would read entry 1.
            out[at++] = argb[row[static_cast<std::size_t>(x)] & 3U];
        }
    }
}

}  // namespace machine
