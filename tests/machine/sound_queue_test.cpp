// The speaker's note queue and how the speaker fills it.
#include <gtest/gtest.h>

#include <thread>

#include "machine/speaker.h"

namespace machine {
namespace {

// Exercises the note queue first by itself, on one thread and then on two, and then through the
// speaker that fills it. Entries are numbered through their frequency, so a lost, repeated or
// reordered one shows up as a wrong number. When the queue is full, the speaker lets an attached
// device make room, and without a device it gives up the oldest entry.
SoundEntry entryNumber(int n) {
    return SoundEntry{static_cast<float>(n), 0.001 * n, 0.0};
}

TEST(SoundQueue, FirstInFirstOutAcrossTheWrap) {
    SoundQueue queue;
    SoundEntry out;
    EXPECT_FALSE(queue.tryPop(out));
    int pushed = 0;
    int popped = 0;
    // Three rounds of the ring: fill, then drain most of it, so the slots wrap around.
    for (int round = 0; round < 3; ++round) {
        // tryPush answers false on a full queue, which ends the loop. The first round pushes
        // kCapacity entries and the later ones 200 each, replacing those drained.
        while (queue.tryPush(entryNumber(pushed))) {
            ++pushed;
        }
        EXPECT_TRUE(queue.full());
        EXPECT_EQ(queue.size(), SoundQueue::kCapacity);
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(queue.tryPop(out));
            EXPECT_EQ(out.frequency, static_cast<float>(popped));
            EXPECT_EQ(out.soundSeconds, 0.001 * popped);
            ++popped;
        }
        EXPECT_EQ(queue.size(), SoundQueue::kCapacity - 200);
    }
    while (queue.tryPop(out)) {
        EXPECT_EQ(out.frequency, static_cast<float>(popped));
        ++popped;
    }
    EXPECT_EQ(popped, pushed);
    EXPECT_TRUE(queue.empty());
}

TEST(SoundQueue, OneProducerAndOneConsumerOnTwoThreads) {
    SoundQueue queue;
    constexpr int kEntries = 200'000;
    std::thread producer([&queue] {
        // n advances after a successful push alone, so a full queue makes the producer try the
        // same entry again. All the numbers are below 2^24 and therefore exact as floats.
        for (int n = 0; n < kEntries;) {
            if (queue.tryPush(SoundEntry{static_cast<float>(n), static_cast<double>(n), 1.0})) {
                ++n;
            }
        }
    });
    int expected = 0;
    // The result is gathered in a flag because an ASSERT failing in the loop would return before
    // join(), and destroying a joinable thread terminates the program.
    bool inOrder = true;
    while (expected < kEntries) {
        SoundEntry out;
        if (queue.tryPop(out)) {
            inOrder = inOrder && out.frequency == static_cast<float>(expected) &&
                      out.soundSeconds == static_cast<double>(expected) && out.silentSeconds == 1.0;
            ++expected;
        }
    }
    // The producer holds a reference to the queue, so it must finish before the queue goes out of
    // scope.
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(queue.empty());
}

// Counts the calls and makes room by taking the oldest entry, as a device that plays one would.
class CountingDevice : public SoundDevice {
public:
    int calls = 0;
    SoundEntry taken;
    void makeRoom(SoundQueue& queue) override {
        ++calls;
        queue.tryPop(taken);
    }
};

TEST(Speaker, AFullQueueAsksTheDeviceForRoom) {
    Speaker speaker;
    CountingDevice device;
    speaker.setDevice(&device);
    for (int n = 0; n < static_cast<int>(SoundQueue::kCapacity); ++n) {
        speaker.queue(entryNumber(n));
    }
    EXPECT_EQ(device.calls, 0);
    // The device takes entry 0, whose frequency is 0, and the new entry fills the freed slot, so
    // the queue is full again.
    speaker.queue(entryNumber(1000));
    EXPECT_EQ(device.calls, 1);
    EXPECT_EQ(device.taken.frequency, 0.0F);
    EXPECT_TRUE(speaker.entries().full());
}

TEST(Speaker, WithoutADeviceTheOldestEntryGoes) {
    Speaker speaker;
    // The <= queues one entry more than fits: entry 0 is dropped, leaving 1 to kCapacity.
    for (int n = 0; n <= static_cast<int>(SoundQueue::kCapacity); ++n) {
        speaker.queue(entryNumber(n));
    }
    SoundEntry out;
    ASSERT_TRUE(speaker.entries().tryPop(out));
    EXPECT_EQ(out.frequency, 1.0F);
    int last = 1;
    while (speaker.entries().tryPop(out)) {
        last = static_cast<int>(out.frequency);
    }
    EXPECT_EQ(last, static_cast<int>(SoundQueue::kCapacity));
}

TEST(Speaker, ToneLastsItsClockTicks) {
    Speaker speaker;
    speaker.tone(179.0F, 5.0F);
    SoundEntry out;
    ASSERT_TRUE(speaker.entries().tryPop(out));
    EXPECT_EQ(out.frequency, 179.0F);
    // The PC's clock ticks about 18.2 times a second, so 5 ticks last roughly 0.275 seconds.
    EXPECT_DOUBLE_EQ(out.soundSeconds, 5.0 / 18.2);
    EXPECT_EQ(out.silentSeconds, 0.0);
}

}  // namespace
}  // namespace machine
