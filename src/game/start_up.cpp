// Start-up: the adapter test, the seed, the instructions and the three questions.
#include "game/start_up.h"

#include <array>
#include <string_view>

#include "machine/line_input.h"
#include "machine/rounding.h"
#include "machine/task.h"

namespace game {

namespace {

constexpr std::array<std::string_view, 4> kRefusal = {
    "HOLD IT!",
    "YOU'RE NOT USING THE COLOR/GRAPHICS MONITOR ADAPTER!",
    "THIS PROGRAM USES GRAPHICS AND REQUIRES THAT ADAPTER.",
    "SORRY,BUT THIS PROGRAM WILL NOT CONTINUE.",
};

constexpr std::array<std::string_view, 21> kInstructions = {
    "              SHELLDUEL",
    " To shoot shells input ANGLE,VELOCITY ",
    " an example is  70,100",
    "",
    " Wind can vary both in direction and in",
    " strength if you choose this option",
    "",
    " Each gun company starts with 100 men.",
    " After each shot there is a deserter",
    " on each side.  Near misses can cause",
    " casualties, dependent on distance and",
    " # of men remaining. A near miss which",
    " would bring a gun company to less than",
    " 10 men is treated as a direct hit. A",
    " running total of base strength is",
    " maintained between battles for each ",
    " side. Misses leaves craters; therefore",
    " shots can be used to lower a large",
    " mountain!",
    " If desertion brings your gun company",
    " to less than 5 men, your gun misfires",
};

// Caps Lock and Num Lock on, every other shift state off.
constexpr std::uint8_t kCapsAndNumLock = 0x60;
constexpr int kStampColour = 3;

// The value of a one-character text of a digit, as the number it shows.
float digitValue(char character) {
    if (character < '0' || character > '9') {
        return 0.0F;
    }
    return static_cast<float>(character - '0');
}

void refuse(machine::Machine& machine) {
    machine::Screen& screen = machine.screen;
    screen.setTextWidth(80);
    screen.clearScreen();
    screen.locate(3, 1);
    for (const std::string_view line : kRefusal) {
        screen.printText(line, true);
    }
    machine.endProgram();
}

// The first character of a typed answer, or 0 when nothing was typed.
char firstCharacter(const machine::Answer& answer) {
    const std::string_view text = answer.text(0);
    return text.empty() ? '\0' : text.front();
}

// Asks for the level of difficulty until it lies in 1..20. A number that is no number at all
// (NaN) is asked again too, as it lies in no range.
machine::Task<> askDifficulty(machine::Machine& machine, state::GameOptions& options) {
    options.windVaries = true;
    while (machine.running()) {
        machine.screen.printText("LEVEL OF DIFFICULTY", true);
        const machine::Answer answer =
            co_await machine::inputFields(machine, "     1=EASY,20=DIFFICULT", 1, machine::FieldKind::number);
        if (!machine.running()) {
            co_return;
        }
        options.windSpread = answer.number(0);
        if (options.windSpread >= 1.0F && options.windSpread <= 20.0F) {
            co_return;
        }
    }
}

void captureCraterStamp(machine::Screen& screen, state::BattleState& state) {
    screen.clearScreen();
    screen.movePen(0, 0);
    screen.boxTo(14, 14, kStampColour);
    screen.paint(1, 1, kStampColour, kStampColour);
    state.craterStamp = screen.captureImage(1, 1, 13, 13);
}

}  // namespace

bool monochromeAdapterActive(std::uint16_t equipmentWord) {
    return (equipmentWord & 0x30U) == 0x30U;
}

int seedFromTime(std::string_view timeOfDay) {
    if (timeOfDay.size() < 2) {
        return 0;
    }
    const float last = digitValue(timeOfDay[timeOfDay.size() - 1]);
    const float first = digitValue(timeOfDay[timeOfDay.size() - 2]);
    return machine::nearest(last + first);
}

int generatorSeed(int runSeed) {
    // Deliberate: seeds 0 and 4, and 10 and 13, seed the generator with each other. The first draw
    // of a run picks the side that opens the first battle, and the seconds of a minute give the
    // seeds unequally often (seed 0 once, seeds 5 to 9 six times each): with every seed its own,
    // the left side would open in only 23 of the 60 seconds, with these exchanges in exactly 30.
    // Every other seed keeps the battles it always had.
    constexpr std::array<int, 15> kExchanged = {4, 1, 2, 3, 0, 5, 6, 7, 8, 9, 13, 11, 12, 10, 14};
    if (runSeed >= 0 && runSeed < static_cast<int>(kExchanged.size())) {
        return kExchanged[static_cast<std::size_t>(runSeed)];
    }
    return runSeed;
}

machine::Task<> startUp(machine::Machine& machine, state::GameOptions& options, state::BattleState& state,
                        effects::MusicState& music) {
    machine::Screen& screen = machine.screen;
    if (monochromeAdapterActive(machine.bios.readEquipmentWord())) {
        refuse(machine);
        co_return;
    }

    machine.random.seedRandom(generatorSeed(seedFromTime(machine.clock.timeOfDay())));
    machine.bios.writeKeyboardFlags(kCapsAndNumLock);

    screen.clearScreen();
    screen.setTextWidth(40);

    // Deliberate: the colour is kept as typed, whatever its size; only the screen makes it a
    // colour number (rounded, held in the int range, its low four bits).
    options.backgroundColour =
        (co_await machine::inputFields(machine, "A 0=MONOCROME  1=COLOR", 1, machine::FieldKind::number))
            .number(0);
    if (!machine.running()) {
        co_return;
    }

    screen.clearScreen();
    for (const std::string_view line : kInstructions) {
        screen.printText(line, true);
    }
    co_await machine::inputFields(machine, " (PRESS RETURN TO CONTINUE)", 1, machine::FieldKind::text);
    if (!machine.running()) {
        co_return;
    }

    screen.clearScreen();
    screen.printText("", true);
    const char windAnswer = firstCharacter(co_await machine::inputFields(
        machine, "TYPE Y IF YOU WANT VARYING WIND", 1, machine::FieldKind::text));
    if (!machine.running()) {
        co_return;
    }

    screen.setGraphicsMode();
    screen.setColours(machine::nearest(options.backgroundColour), 1);

    if (windAnswer == 'Y') {
        co_await askDifficulty(machine, options);
        if (!machine.running()) {
            co_return;
        }
    }

    const float r = machine.random.randomUnit();
    const int whole = machine::nearest(machine::wholePart(100.0F * r));
    state.shooter = whole % 2 == 0 ? state::SideId::right : state::SideId::left;

    captureCraterStamp(screen, state);

    effects::playMacro(machine.speaker, music, effects::openingTune1);
    screen.clearScreen();
    effects::playMacro(machine.speaker, music, effects::openingTune2);
    effects::playMacro(machine.speaker, music, effects::openingTune3);
}

}  // namespace game
