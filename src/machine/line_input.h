// Keyboard line entry: a prompt, an echoed line up to Enter, split into fields.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "machine/keyboard.h"
#include "machine/task.h"

namespace machine {

struct Machine;

inline constexpr std::size_t kMaxLineLength = 255;
inline constexpr int kMaxFields = 4;

// A typed text of fixed capacity.
struct InputText {
    std::array<char, kMaxLineLength> chars{};
    std::size_t length = 0;

    std::string_view view() const { return {chars.data(), length}; }
};

enum class FieldKind { text, number };

struct Answer {
    int count = 0;
    std::array<InputText, kMaxFields> fields{};
    std::array<float, kMaxFields> numbers{};  // for FieldKind::number

    std::string_view text(int index) const { return fields[static_cast<std::size_t>(index)].view(); }
    float number(int index) const { return numbers[static_cast<std::size_t>(index)]; }
};

// A line being typed at the cursor, one key at a time. Made, it prints the prompt at the cursor
// and shows the cursor until it goes. Each typed character is echoed at the cursor, Backspace
// erases, Enter ends; at most kMaxLineLength characters. Every line ended with Enter is told to
// the machine's line observer before it is split; a line it cannot take is asked again.
class LineEditor {
public:
    LineEditor(Machine& machine, std::string_view prompt, int count, FieldKind kind);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // The answer, once Enter ends a line that splits into the fields asked for; none before.
    std::optional<Answer> press(const Key& key);
    // The answer given when the program ends before the line does: no fields typed.
    Answer none() const { return Answer{.count = count_}; }

private:
    Machine& machine_;
    int count_;
    FieldKind kind_;
    bool promptWrapped_;
    InputText line_;
};

// Prints the prompt at the cursor and reads a line: each typed character is echoed at the cursor,
// Backspace erases, Enter ends; at most kMaxLineLength characters. The line is split at commas
// into exactly `count` fields (1..kMaxFields). A line with another number of fields, or for
// FieldKind::number a field that is not a number, is asked again in the same way everywhere: the
// typed text is blanked and the cursor goes back to where it began. After Enter the cursor stands
// at column 1 of the next row. Once the program has ended it returns an empty answer at once.
// The prompt must outlive the wait.
Task<Answer> inputFields(Machine& machine, std::string_view prompt, int count, FieldKind kind);

}  // namespace machine
