// The machine's clock, BIOS words, its waits and the end of the program.
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <vector>

#include "scripted_host.h"

namespace machine {
namespace {

// Checks the clock and the BIOS words on their own, then a machine built on a scripted host that
// hands out keys, counts frames and records pauses. A machine starts out running. An empty key or
// a false answer from the host ends the program, after which running() is false and further calls
// are expected to leave the host alone. The tests therefore look at both sides: what the machine
// returns and what the host was asked for.
TEST(Clock, ValidTimesOfDay) {
    for (const char* text : {"00:00:00", "23:59:59", "12:34:56", "09:05:00"}) {
        EXPECT_TRUE(isTimeOfDay(text)) << text;
    }
    for (const char* text : {"24:00:00", "12:60:00", "12:00:60", "1:00:00", "12:00", "12-00-00", "aa:bb:cc",
                             "12:00:00 ", "", "123:00:00"}) {
        EXPECT_FALSE(isTimeOfDay(text)) << text;
    }
}

TEST(Clock, FixedOrLocalTime) {
    EXPECT_EQ(Clock("07:08:09").timeOfDay(), "07:08:09");
    EXPECT_TRUE(isTimeOfDay(Clock().timeOfDay()));
}

TEST(Bios, EquipmentWordTellsTheAdapter) {
    // Bits 4 and 5 of the PC equipment word give the initial video mode: 2 is 80-column colour and
    // 3 is monochrome. Shifting by 4 and masking with 3 isolates them from the other equipment
    // bits.
    const auto videoBits = [](const Bios& bios) { return (bios.readEquipmentWord() >> 4U) & 3U; };
    EXPECT_EQ(videoBits(Bios(false)), 2U);
    EXPECT_EQ(videoBits(Bios(true)), 3U);
}

TEST(Bios, CapsLockIsBit40h) {
    Bios bios;
    EXPECT_FALSE(bios.capsLock());
    // 0x60 sets 0x40 together with its neighbour 0x20, so the toggle below has to clear one bit
    // and leave the other: 0x60 becomes 0x20.
    bios.writeKeyboardFlags(0x60);
    EXPECT_TRUE(bios.capsLock());
    bios.toggleCapsLock();
    EXPECT_FALSE(bios.capsLock());
    EXPECT_EQ(bios.keyboardFlags(), 0x20);
    bios.writeKeyboardFlags(0x20);
    EXPECT_FALSE(bios.capsLock());
}

TEST(Machine, SettingsReachTheParts) {
    testing::ScriptedHost host;
    const Machine machine(host, {.monochromeAdapter = true, .fixedTime = "01:02:03"});
    EXPECT_EQ((machine.bios.readEquipmentWord() >> 4U) & 3U, 3U);
    EXPECT_EQ(machine.clock.timeOfDay(), "01:02:03");
    EXPECT_TRUE(machine.running());
}

TEST(Machine, RunningOutOfKeysEndsTheProgram) {
    testing::ScriptedHost host;
    host.enter();
    Machine machine(host);
    EXPECT_TRUE(machine.waitKey().has_value());
    EXPECT_TRUE(machine.running());
    EXPECT_FALSE(machine.waitKey().has_value());
    EXPECT_FALSE(machine.running());
}

TEST(Machine, ClosingDuringAnAnimationEndsTheProgram) {
    testing::ScriptedHost host;
    host.framesBeforeClose = 2;
    Machine machine(host);
    machine.animationFrame();
    machine.animationFrame();
    EXPECT_TRUE(machine.running());
    // The host counts this third frame before answering false, so its count is 3. The fourth call
    // must stop inside the machine, or the count would reach 4.
    machine.animationFrame();
    EXPECT_FALSE(machine.running());
    machine.animationFrame();
    EXPECT_EQ(host.frames, 3) << "no frames are shown once the program has ended";
}

// A key with a wait before it lets that time pass through the host, and only then is typed; a
// host that ends the program meanwhile ends it before the key.
TEST(Machine, AWaitBeforeATypedKeyIsAPauseOfTheHost) {
    testing::ScriptedHost host;
    Machine machine(host);
    const Key key{Key::Kind::character, '7', false};
    ASSERT_TRUE(machine.typeAhead({key, 0}));
    ASSERT_TRUE(machine.typeAhead({key, 30}));
    ASSERT_TRUE(machine.typeAhead({key, 45}));
    EXPECT_EQ(machine.waitKey()->code, '7');
    EXPECT_TRUE(host.pauses.empty()) << "no wait, no pause";
    EXPECT_EQ(machine.waitKey()->code, '7');
    EXPECT_EQ(host.pauses, std::vector<int>{30});
    host.closeInPause = true;
    // The host records the 45 before it answers false, so that pause is listed although its key is
    // never delivered.
    EXPECT_FALSE(machine.waitKey().has_value());
    EXPECT_FALSE(machine.running());
    EXPECT_EQ(host.pauses, (std::vector<int>{30, 45}));
    EXPECT_FALSE(machine.waitKey().has_value()) << "an ended program types nothing more";
    EXPECT_EQ(host.pauses.size(), 2U);
}

}  // namespace
}  // namespace machine
