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
    screen.movePen(100, 50);
    screen.boxTo(220, 110, 2);
    screen.paint(160, 80, 1, 2);
    screen.plotPoint(160, 80);
    machine.speaker.tone(440.0F, 9.0F);
    return {};
}

}  // namespace app
