// Types arbitrary keys into the line input, and reads arbitrary text as numbers.
//
// The first byte picks the question: bits 0-1 one to four fields, bit 2 numbers instead of texts.
// Every further byte is a key: '\n' Enter, 0x08 Backspace, 0x01 Caps Lock, 0x02 and 0x03 a letter
// key (the next byte picks the letter; 0x03 with Shift held), anything else that character code.
// The whole input is also read by the number reader, and a text that is one whole number must
// have that number as its leading number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "hosts/headless/headless_host.h"
#include "machine/host.h"
#include "machine/line_input.h"
#include "machine/machine.h"
#include "machine/number_text.h"

namespace {

class FuzzKeys final : public hosts::headless::HeadlessHost {
public:
    explicit FuzzKeys(std::string_view keys) : HeadlessHost(std::string_view()), keys_(keys) {}
    std::optional<machine::Key> waitKey(const machine::Screen& /*screen*/) override {
        if (next_ >= keys_.size()) {
            return std::nullopt;
        }
        const auto byte = static_cast<std::uint8_t>(keys_[next_++]);
        switch (byte) {
            case '\n':
                return machine::Key{.kind = machine::Key::Kind::enter};
            case 0x08:
                return machine::Key{.kind = machine::Key::Kind::backspace};
            case 0x01:
                return machine::Key{.kind = machine::Key::Kind::capsLock};
            case 0x02:
            case 0x03: {
                const auto letter = next_ < keys_.size() ? static_cast<std::uint8_t>(keys_[next_++]) : 0;
                return machine::Key{.kind = machine::Key::Kind::letter,
                                    .code = static_cast<std::uint8_t>('a' + letter % 26),
                                    .shift = byte == 0x03};
            }
            default:
                return machine::Key{.kind = machine::Key::Kind::character, .code = byte};
        }
    }

private:
    std::string_view keys_;
    std::size_t next_ = 0;
};

void checkNumbers(std::string_view text) {
    float whole = 0.0F;
    const float leading = machine::leadingNumber(text);
    if (machine::wholeNumber(text, whole) && !(whole == leading || (whole != whole && leading != leading))) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkNumbers(input);
    if (input.empty()) {
        return 0;
    }
    const auto question = static_cast<std::uint8_t>(input[0]);
    const int count = question % 4 + 1;
    const machine::FieldKind kind =
        (question & 4U) != 0 ? machine::FieldKind::number : machine::FieldKind::text;
    FuzzKeys host(input.substr(1));
    const auto machine = std::make_unique<machine::Machine>();
    if ((question & 8U) != 0) {
        machine->screen.setGraphicsMode();
    }
    while (machine->running()) {
        const machine::Answer answer =
            machine::runToEnd(*machine, host, machine::inputFields(*machine, "? ", count, kind));
        for (int i = 0; i < answer.count; ++i) {
            checkNumbers(answer.text(i));
        }
    }
    return 0;
}
