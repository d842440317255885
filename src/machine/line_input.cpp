// Keyboard line entry: a prompt, an echoed line up to Enter, split into fields.
#include "machine/line_input.h"

#include <algorithm>

#include "machine/machine.h"
#include "machine/number_text.h"

namespace machine {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Moves the cursor one cell back, to the end of the row above from column 1.
void stepBack(Screen& screen) {
    if (screen.cursorColumn() > 1) {
        screen.locate(screen.cursorRow(), screen.cursorColumn() - 1);
    } else if (screen.cursorRow() > 1) {
        screen.locate(screen.cursorRow() - 1, screen.textColumns());
    }
}

// Blanks the cell before the cursor and leaves the cursor on it.
void eraseLast(Screen& screen) {
    stepBack(screen);
    const int row = screen.cursorRow();
    const int column = screen.cursorColumn();
    screen.putCharacter(' ');
    screen.locate(row, column);
}

std::uint8_t typedCode(const Key& key, const Bios& bios) {
    if (key.kind == Key::Kind::letter && key.code >= 'a' && key.code <= 'z') {
        const bool upper = bios.capsLock() != key.shift;
        return upper ? static_cast<std::uint8_t>(key.code - 'a' + 'A') : key.code;
    }
    return key.code;
}

// Splits the line at commas into exactly `count` trimmed fields; false for another number.
bool splitFields(std::string_view line, int count, FieldKind kind, Answer& answer) {
    int field = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        if (field == count) {
            return false;
        }
        const std::string_view part = trimmed(
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        InputText& text = answer.fields[static_cast<std::size_t>(field)];
        text.length = part.size();
        std::copy(part.begin(), part.end(), text.chars.begin());
        float& number = answer.numbers[static_cast<std::size_t>(field)];
        number = 0.0F;
        if (kind == FieldKind::number && !wholeNumber(part, number)) {
            return false;
        }
        ++field;
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return field == count;
}

}  // namespace

LineEditor::LineEditor(Machine& machine, std::string_view prompt, int count, FieldKind kind)
    : machine_(machine), count_(std::clamp(count, 1, kMaxFields)), kind_(kind), promptWrapped_(false) {
    Screen& screen = machine_.screen;
    screen.printText(prompt, false);
    // A prompt or line that ends at the last column has already taken the cursor to the next row.
    promptWrapped_ = !prompt.empty() && screen.cursorColumn() == 1;
    screen.showCursor(true);
}

LineEditor::~LineEditor() {
    machine_.screen.showCursor(false);
}

std::optional<Answer> LineEditor::press(const Key& key) {
    Screen& screen = machine_.screen;
    switch (key.kind) {
        case Key::Kind::capsLock:
            machine_.bios.toggleCapsLock();
            break;
        case Key::Kind::backspace:
            if (line_.length > 0) {
                --line_.length;
                eraseLast(screen);
            }
            break;
        case Key::Kind::character:
        case Key::Kind::letter:
            if (line_.length < kMaxLineLength) {
                const std::uint8_t code = typedCode(key, machine_.bios);
                line_.chars[line_.length++] = static_cast<char>(code);
                screen.putCharacter(code);
            }
            break;
        case Key::Kind::enter: {
            if (machine_.lineObserver != nullptr) {
                machine_.lineObserver->lineEntered(line_.view());
            }
            Answer answer;
            answer.count = count_;
            if (splitFields(line_.view(), count_, kind_, answer)) {
                const bool wrapped = screen.cursorColumn() == 1 && (line_.length > 0 || promptWrapped_);
                if (!wrapped) {
                    screen.newLine();
                }
                return answer;
            }
            // Asked again: the typed text is blanked and typing starts where it began.
            for (; line_.length > 0; --line_.length) {
                eraseLast(screen);
            }
            break;
        }
    }
    return std::nullopt;
}

Task<Answer> inputFields(Machine& machine, std::string_view prompt, int count, FieldKind kind) {
    if (!machine.running()) {
        co_return Answer{.count = std::clamp(count, 1, kMaxFields)};
    }
    LineEditor editor(machine, prompt, count, kind);
    while (true) {
        const std::optional<Key> key = co_await machine.waitKey();
        if (!key) {
            co_return editor.none();
        }
        if (std::optional<Answer> answer = editor.press(*key)) {
            co_return *answer;
        }
    }
}

}  // namespace machine
