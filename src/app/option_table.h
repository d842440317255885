// The options the program takes: each one's name, what it takes, its line in --help and its check.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/option_rules.h"

namespace app {

// What an option takes when it is given.
enum class OptionKind {
    flag,           // nothing: given, it is on; --NAME= with an empty value is the same
    value,          // one value, as --NAME VALUE or --NAME=VALUE, and it is given once
    optionalValue,  // a value when the next argument is no option, or --NAME=VALUE; given once
    repeated,       // one value each time, and it may be given again
    help,           // nothing: the list of the options instead of a run
    version,        // nothing: the name and version instead of a run
};

// The check a value passes as it is read. The rest of the values are read as text and checked
// once every option is read, where the options they go with are known.
enum class ValueCheck {
    none,
    fileName,   // not empty
    scale,      // a plain whole number, 1 to 16
    timeOfDay,  // HH:MM:SS
    choice,     // one of the words of the type name, as "left|right"
};

struct OptionEntry {
    std::string_view name{};  // as "--keys"
    OptionKind kind = OptionKind::flag;
    std::string_view typeName{};     // what --help shows after the name, as "FILE"
    std::string_view description{};  // the option's text in --help; empty for one --help leaves out
    ValueCheck check = ValueCheck::none;
    // Puts a value that passed its check, or the empty value of a flag, where it belongs.
    void (*fill)(GivenOptions& given, std::string_view value) = nullptr;
    std::string_view shortName{};  // as "-h", for --help alone
};

// Every option, in the order --help lists them.
std::span<const OptionEntry> optionTable();

// The option with this name or short name; none when there is no such option.
const OptionEntry* findOption(std::string_view name);

// Why the value cannot be this option's, as "not a time of day HH:MM:SS: noon"; none when it can.
std::optional<std::string> valueRefusal(const OptionEntry& option, std::string_view value);

}  // namespace app
