// The machine's clock, BIOS words, its waits and the end of the program.
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "machine/task.h"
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
    const Machine machine({.monochromeAdapter = true, .fixedTime = "01:02:03"});
    EXPECT_EQ((machine.bios.readEquipmentWord() >> 4U) & 3U, 3U);
    EXPECT_EQ(machine.clock.timeOfDay(), "01:02:03");
    EXPECT_TRUE(machine.running());
}

TEST(Machine, RunningOutOfKeysEndsTheProgram) {
    testing::ScriptedHost host;
    host.enter();
    Machine machine;
    EXPECT_TRUE(host.keyFor(machine).has_value());
    EXPECT_TRUE(machine.running());
    EXPECT_FALSE(host.keyFor(machine).has_value());
    EXPECT_FALSE(machine.running());
}

TEST(Machine, ClosingDuringAnAnimationEndsTheProgram) {
    testing::ScriptedHost host;
    host.framesBeforeClose = 2;
    Machine machine;
    host.frameFor(machine);
    host.frameFor(machine);
    EXPECT_TRUE(machine.running());
    host.frameFor(machine);
    EXPECT_FALSE(machine.running());
    host.frameFor(machine);
    EXPECT_EQ(host.frames, 3) << "no frames are shown once the program has ended";
}

// A key with a wait before it lets that time pass through the host, and only then is typed; a
// host that ends the program meanwhile ends it before the key.
TEST(Machine, AWaitBeforeATypedKeyIsAPauseOfTheHost) {
    testing::ScriptedHost host;
    Machine machine;
    const Key key{Key::Kind::character, '7', false};
    ASSERT_TRUE(machine.typeAhead({key, 0}));
    ASSERT_TRUE(machine.typeAhead({key, 30}));
    ASSERT_TRUE(machine.typeAhead({key, 45}));
    EXPECT_EQ(host.keyFor(machine)->code, '7');
    EXPECT_TRUE(host.pauses.empty()) << "no wait, no pause";
    EXPECT_EQ(host.keyFor(machine)->code, '7');
    EXPECT_EQ(host.pauses, std::vector<int>{30});
    host.closeInPause = true;
    EXPECT_FALSE(host.keyFor(machine).has_value());
    EXPECT_FALSE(machine.running());
    EXPECT_EQ(host.pauses, (std::vector<int>{30, 45}));
    EXPECT_FALSE(host.keyFor(machine).has_value()) << "an ended program types nothing more";
    EXPECT_EQ(host.pauses.size(), 2U);
}

Task<> keyThenTwoFrames(Machine& machine, std::vector<int>& seen) {
    const std::optional<Key> key = co_await machine.waitKey();
    seen.push_back(key ? key->code : -1);
    co_await machine.animationFrame();
    seen.push_back(1);
    co_await machine.animationFrame();
    seen.push_back(2);
}

// The host steps the game from wait to wait: it is told what the game waits for, a key wait
// takes only a key, and once the program has ended the game runs to its end at once.
TEST(Machine, TheHostStepsTheGameFromWaitToWait) {
    Machine machine;
    std::vector<int> seen;
    Task<> task = keyThenTwoFrames(machine, seen);
    EXPECT_EQ(machine.waiting().kind, Wait::Kind::nothing) << "not begun";
    task.begin();
    EXPECT_EQ(machine.waiting().kind, Wait::Kind::key);
    machine.resume();
    EXPECT_EQ(machine.waiting().kind, Wait::Kind::key) << "a key wait does not end without a key";
    EXPECT_TRUE(seen.empty());
    machine.offerKey(Key{Key::Kind::character, '7', false});
    EXPECT_EQ(seen, std::vector<int>{'7'});
    EXPECT_EQ(machine.waiting().kind, Wait::Kind::frame);
    machine.offerKey(Key{Key::Kind::character, '8', false});
    EXPECT_EQ(seen, std::vector<int>{'7'}) << "a key offered while a frame is awaited is not taken";
    machine.resume();
    EXPECT_EQ(seen, (std::vector<int>{'7', 1}));
    machine.endProgram();
    machine.resume();
    EXPECT_TRUE(task.done());
    EXPECT_EQ(seen, (std::vector<int>{'7', 1, 2}));
    EXPECT_EQ(machine.waiting().kind, Wait::Kind::nothing);
}

// A key typed ahead after a pause makes the game wait for that time; a key wait that the host
// ends (no more keys) ends the program.
TEST(Machine, ATypedKeyWaitsItsTimeAndAnEndedKeyWaitEndsTheProgram) {
    Machine machine;
    ASSERT_TRUE(machine.typeAhead({Key{Key::Kind::character, '5', false}, 250}));
    std::vector<int> seen;
    Task<> task = keyThenTwoFrames(machine, seen);
    task.begin();
    ASSERT_EQ(machine.waiting().kind, Wait::Kind::time);
    EXPECT_EQ(machine.waiting().milliseconds, 250);
    machine.resume();
    EXPECT_EQ(seen, std::vector<int>{'5'});

    Machine ended;
    std::vector<int> endedSeen;
    Task<> cut = keyThenTwoFrames(ended, endedSeen);
    cut.begin();
    ended.endProgram();
    ended.resume();
    EXPECT_TRUE(cut.done());
    EXPECT_EQ(endedSeen, (std::vector<int>{-1, 1, 2}));
}

// A key source with no keys of its own that gives up on the game after a number of looks while
// the keyboard's key is awaited, as a lost opponent does.
class GivesUp final : public KeySource {
public:
    GivesUp(Machine& machine, int looks) : machine_(machine), looks_(looks) {}
    Task<std::optional<TypedKey>> nextKey() override { co_return std::nullopt; }
    void keyAwaited() override {
        ++looked;
        if (looked == looks_) {
            machine_.endProgram();
        }
    }
    int looked = 0;

private:
    Machine& machine_;
    int looks_;
};

// While the keyboard's key is awaited, every step the host makes without a key lets the key source
// look round, and the source can end the game there with no key ever pressed.
TEST(Machine, AKeySourceLooksRoundWhileTheKeyIsAwaitedAndCanEndTheGame) {
    Machine machine;
    GivesUp source(machine, 3);
    machine.keySource = &source;
    std::vector<int> seen;
    Task<> task = keyThenTwoFrames(machine, seen);
    task.begin();
    machine.resume();
    machine.resume();
    EXPECT_EQ(source.looked, 2);
    EXPECT_EQ(machine.waiting().kind, Wait::Kind::key) << "still waiting while the source goes on";
    EXPECT_TRUE(seen.empty());
    machine.resume();
    EXPECT_TRUE(task.done()) << "the source ended the game from the key wait";
    EXPECT_EQ(seen, (std::vector<int>{-1, 1, 2}));
    EXPECT_EQ(source.looked, 3);
}

// A host whose keys stall answers a key wait by letting the game look round instead of waiting
// for ever; its keys are taken once they come.
class StallingHost final : public Host {
public:
    explicit StallingHost(int stalls) : stalls_(stalls) {}
    std::optional<Key> waitKey(const Screen& /*screen*/) override {
        ++asked;
        return Key{Key::Kind::character, '9', false};
    }
    bool keyWithin(int milliseconds) override {
        EXPECT_GT(milliseconds, 0);
        return stalls_-- <= 0;
    }
    bool animationFrame(const Screen& /*screen*/) override { return true; }
    bool pause(const Screen& /*screen*/, int /*milliseconds*/) override { return true; }
    int asked = 0;

private:
    int stalls_;
};

TEST(Machine, AStalledKeyStreamLetsTheGameLookRoundUntilItsKeyComes) {
    for (const int looks : {2, 10}) {
        Machine machine;
        GivesUp source(machine, looks);
        machine.keySource = &source;
        StallingHost host(5);
        std::vector<int> seen;
        runToEnd(machine, host, keyThenTwoFrames(machine, seen));
        if (looks <= 5) {
            EXPECT_EQ(host.asked, 0) << "given up before any key came";
            EXPECT_EQ(seen, (std::vector<int>{-1, 1, 2}));
        } else {
            EXPECT_EQ(host.asked, 1);
            EXPECT_EQ(source.looked, 5);
            EXPECT_EQ(seen, (std::vector<int>{'9', 1, 2}));
        }
    }
}

// Tasks that end without waiting hand back to their awaiter in the same call, however many.
Task<int> one() {
    co_return 1;
}
Task<int> manyInARow(int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += co_await one();
    }
    co_return sum;
}

TEST(Task, ManyTasksThatNeverWaitNeedNoDeeperStack) {
    Task<int> task = manyInARow(200'000);
    task.begin();
    ASSERT_TRUE(task.done());
    EXPECT_EQ(task.result(), 200'000);
}

}  // namespace
}  // namespace machine
