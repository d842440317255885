// Reading the text of a music or drawing macro: letters and the numbers written after them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace effects {

// Walks a macro text from left to right and never reads past its end.
class MacroReader {
public:
    explicit MacroReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return position_ >= text_.size(); }
    // The next character, consumed; '\0' at the end.
    char next();
    // The next character without consuming it; '\0' at the end.
    char peek() const;
    // The decimal digits that follow, consumed, as a number clamped into [low, high]; nothing when
    // no digit follows. A number of any length is read whole without overflowing.
    std::optional<int> number(int low, int high);

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

}  // namespace effects
