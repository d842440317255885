// Enlarges the screen's frame into the window's box: sharp whole-factor pixels, edges blended.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace hosts::sdl {

// Each picture pixel is first copied a whole number of times across and down, the smallest that
// covers the box, and that copy is then smoothed into the box. Inside a pixel's copy nothing
// changes; only the one row or column of the box where two pixels meet takes a blend of the two,
// weighted by how much of each it covers. Colours are 0xAARRGGBB (alpha kept from the first).
class Scaler {
public:
    // Tables for a source of sourceWidth × sourceHeight pixels shown in a box of boxWidth ×
    // boxHeight; building them costs a little, so they are kept while the sizes stay.
    void prepare(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight);

    // Writes the box's pixels, `pitch` pixels from one row to the next. `source` holds the rows
    // of the size last prepared, one after another.
    void scale(std::span<const std::uint32_t> source, std::uint32_t* box, int pitch);

    // The box rows that show source rows first..last (counted from 0), which are the only ones
    // written; returns them as [begin, end), empty when none.
    struct Rows {
        int begin = 0;
        int end = 0;
    };
    Rows scaleRows(std::span<const std::uint32_t> source, std::uint32_t* box, int pitch, int first, int last);

    int boxWidth() const { return boxWidth_; }
    int boxHeight() const { return boxHeight_; }

private:
    // Where one pixel of the box takes its colour: source index `from`, and `weight` (0..256) of
    // the next source pixel blended in.
    struct Tap {
        int from = 0;
        std::uint32_t weight = 0;
    };
    static std::vector<Tap> taps(int source, int box);
    void widenRow(const std::uint32_t* source, std::uint32_t* out) const;

    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    int boxWidth_ = 0;
    int boxHeight_ = 0;
    std::vector<Tap> across_;
    std::vector<Tap> down_;
    std::vector<std::uint32_t> upper_;  // the source row `from` of the box row, widened
    std::vector<std::uint32_t> lower_;  // and the row below it
};

}  // namespace hosts::sdl
