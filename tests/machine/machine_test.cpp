// The machine's clock, BIOS words and the end of the program.
#include "machine/machine.h"

#include <gtest/gtest.h>

#include "scripted_host.h"

namespace machine {
namespace {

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
    const auto videoBits = [](const Bios& bios) { return (bios.readEquipmentWord() >> 4U) & 3U; };
    EXPECT_EQ(videoBits(Bios(false)), 2U);
    EXPECT_EQ(videoBits(Bios(true)), 3U);
}

TEST(Bios, CapsLockIsBit40h) {
    Bios bios;
    EXPECT_FALSE(bios.capsLock());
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
    machine.animationFrame();
    EXPECT_FALSE(machine.running());
    machine.animationFrame();
    EXPECT_EQ(host.frames, 3) << "no frames are shown once the program has ended";
}

}  // namespace
}  // namespace machine
