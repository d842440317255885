// Temporary stand-in for the game, until start-up and battles arrive: shows the machine at work.
#include "app/play.h"

#include "platform/line_input.h"

namespace app {

PlayResult play(platform::Machine& machine, const CommandLine& /*commandLine*/) {
    platform::Screen& screen = machine.screen;
    screen.setTextWidth(40);
    screen.clearScreen();
    screen.printText("SHELLDUEL MACHINE CHECK", true);
    const platform::Answer answer = platform::inputFields(machine, "NAME", 1, platform::FieldKind::text);
    if (!machine.running()) {
        return {};
    }
    screen.setGraphicsMode();
    screen.setColours(1, 1);
    screen.printText("HELLO ", false);
    screen.printText(answer.text(0), true);
    screen.movePen(0, 199);
    screen.lineTo(319, 120, 1);
    screen.boxTo(200, 160, 2);
    screen.paint(10, 198, 1, 1);
    screen.plotPoint(160, 100);
    machine.speaker.tone(440.0F, 9.0F);
    return {};
}

}  // namespace app
