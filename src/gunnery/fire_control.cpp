// The fire-control panel: the status rows, the shooter's last entry and the typed shot.
#include "gunnery/fire_control.h"

#include <cmath>
#include <string_view>

#include "machine/number_text.h"
#include "machine/screen.h"

namespace gunnery {

namespace {

// Shows the fire-control panel and turns typed text into a launch. showPanel prints both
// companies, the wind and the shooter's previous entry; enterShot then reads a new angle and speed
// just below that entry, stores them for the next panel, applies the misfire rule and converts the
// result with launchOf. The side's panelRow and panelColumn place both the old entry and the new
// one.
constexpr std::string_view kHeadings = "ANGLE,SPEED MEN";
constexpr std::string_view kEntryBlank = "           ";        // 11 columns
constexpr std::string_view kArrowRowBlank = "              ";  // 14 columns
constexpr float kMisfireMen = 5.0F;

}  // namespace

// For 70 and 100 the left side gets 20 degrees and speed 10, the right side -20 and 10. An angle
// above 90 changes the sign, so the shell starts away from the enemy.
Launch launchOf(float angle, float speed, state::SideId side) {
    speed = speed / 10.0F;
    angle = 90.0F - angle;
    if (side == state::SideId::right) {
        angle = -angle;
    }
    return {angle, speed};
}

void showPanel(machine::Screen& screen, const state::BattleState& state) {
    screen.locate(1, 2);
    screen.printText(kHeadings, true);
    screen.locate(1, 25);
    screen.printText(kHeadings, true);
    screen.locate(2, 14);
    screen.printUsing("###", state::side(state, state::SideId::left).men, true);
    screen.locate(2, 37);
    screen.printUsing("###", state::side(state, state::SideId::right).men, true);
    screen.locate(1, 19);
    screen.printText("Wind", true);
    screen.locate(2, 18);
    // The sign is dropped here; the arrow is printed apart, on row 3.
    screen.printUsing("##", std::abs(state.wind), true);
    screen.locate(2, 21);
    screen.printText("mph", false);
    screen.locate(3, 12);
    // Blanks columns 12 to 25, so it must come before the arrow in column 20.
    screen.printText(kArrowRowBlank, true);
    screen.locate(3, 20);
    const char arrow = static_cast<char>(state.windArrow);
    screen.printText(std::string_view(&arrow, 1), true);
    const state::Side& shooter = state::side(state, state.shooter);
    screen.locate(shooter.panelRow, shooter.panelColumn);
    screen.printUsing("###", shooter.lastAngle, false);
    screen.printText(",", false);
    screen.printUsing("###", shooter.lastSpeed, true);
}

machine::Task<ShotEntry> enterShot(machine::Machine& machine, state::BattleState& state) {
    machine::Screen& screen = machine.screen;
    state::Side& shooter = state::side(state, state.shooter);
    const int row = shooter.panelRow + 1;
    const int column = shooter.panelColumn - 1;
    ShotEntry entry;
    // Zero marks a value as unusable, so these starting values force the first pass, and a typed
    // angle or speed of 0 is asked for again.
    float angle = 0.0F;
    float speed = 0.0F;
    // An entry without a usable angle and speed is asked for again, with no message.
    while (angle == 0.0F || speed == 0.0F) {
        if (!machine.running()) {
            co_return ShotEntry{};
        }
        screen.locate(row, column);
        screen.printText(kEntryBlank, true);
        // Printing the blanks moved the cursor, so it is set back to the start of the field.
        screen.locate(row, column);
        const machine::Answer answer =
            co_await machine::inputFields(machine, "", 2, machine::FieldKind::text);
        if (!machine.running()) {
            co_return ShotEntry{};
        }
        angle = machine::leadingNumber(answer.text(0));
        speed = machine::leadingNumber(answer.text(1));
        // Overwritten on each try, so the log gets the texts of the accepted entry.
        entry.typedAngle = answer.fields[0];
        entry.typedSpeed = answer.fields[1];
    }
    // Stored before the misfire rule changes them, so the next panel shows what was typed.
    shooter.lastAngle = angle;
    shooter.lastSpeed = speed;
    // A company down to five men cannot serve its gun: the charge goes off in the barrel.
    if (shooter.men <= kMisfireMen) {
        // launchOf turns 90 and 0 into a shell pointing straight up with no speed. flyShell reads
        // the wind from the state, so the 1 set here acts on this flight, though the panel was
        // drawn before it.
        angle = 90.0F;
        speed = 0.0F;
        state.wind = 1.0F;
    }
    const Launch launch = launchOf(angle, speed, state.shooter);
    entry.launchAngle = launch.launchAngle;
    entry.launchSpeed = launch.launchSpeed;
    co_return entry;
}

}  // namespace gunnery
