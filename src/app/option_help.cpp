// What --help prints: every option the program shows, with its type and text, and the window's keys.
#include "app/option_help.h"

#include "app/option_table.h"

namespace app {

namespace {

// The texts of the options start in this column, or on a line of their own under a longer name.
constexpr std::size_t kTextColumn = 24;

}  // namespace

std::string helpText() {
    std::string help =
        "A cannon duel for two players on one keyboard.\n"
        "Usage: shellduel [OPTIONS]\n"
        "\n"
        "Options:\n";
    for (const OptionEntry& option : optionTable()) {
        if (option.description.empty()) {
            continue;
        }
        std::string line = "  ";
        if (!option.shortName.empty()) {
            line += option.shortName;
            line += ',';
        }
        line += option.name;
        if (!option.typeName.empty()) {
            line += ' ';
            line += option.typeName;
        }
        if (option.kind == OptionKind::repeated) {
            line += " ...";
        }
        if (line.size() >= kTextColumn) {
            line += '\n';
            line.append(kTextColumn, ' ');
        } else {
            line.append(kTextColumn - line.size(), ' ');
        }
        line += option.description;
        help += line;
        help += '\n';
    }
    help +=
        "\n"
        "\n"
        "Keys in the window:\n"
        "  F1                    Show these keys over the picture until the next key\n"
        "  F11, Alt+Enter        Fullscreen on and off\n"
        "  F12                   Save the screen as a PNG picture in your pictures folder\n"
        "  Ctrl+M                Sound off and on\n"
        "  Ctrl+Q                End the game, as closing the window does\n";
    return help;
}

}  // namespace app
