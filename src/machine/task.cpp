// The memory of the game's coroutines, kept for use again.
#include "machine/task.h"

#include <array>
#include <cstddef>
#include <new>

namespace machine::task_detail {

namespace {

constexpr std::size_t kGrain = 32;       // sizes are kept in steps of this many bytes
constexpr std::size_t kKeptSizes = 256;  // up to 8 KB; larger frames come from the heap each time
constexpr std::size_t kKeptEach = 64;    // at most this many free frames of one size are kept

// A free frame holds the link to the next free one of its size.
struct FreeFrame {
    FreeFrame* next;
};

struct FreeFrames {
    std::array<FreeFrame*, kKeptSizes> first{};
    std::array<std::size_t, kKeptSizes> count{};

    FreeFrames() = default;
    FreeFrames(const FreeFrames&) = delete;
    FreeFrames& operator=(const FreeFrames&) = delete;
    ~FreeFrames() {
        for (std::size_t index = 0; index < kKeptSizes; ++index) {
            while (first[index] != nullptr) {
                FreeFrame* const frame = first[index];
                first[index] = frame->next;
                ::operator delete(frame);
            }
        }
    }
};

// Each thread runs its own games: the frames are kept per thread.
FreeFrames& freeFrames() {
    thread_local FreeFrames frames;
    return frames;
}

std::size_t sizeIndex(std::size_t size) {
    return (size + kGrain - 1) / kGrain;
}

}  // namespace

void resumeFrom(coro::coroutine_handle<> coroutine) {
    coroutine.resume();
}

void* frameMemory(std::size_t size) {
    const std::size_t index = sizeIndex(size);
    if (index >= kKeptSizes) {
        return ::operator new(size);
    }
    FreeFrames& frames = freeFrames();
    if (FreeFrame* const frame = frames.first[index]) {
        frames.first[index] = frame->next;
        --frames.count[index];
        return frame;
    }
    return ::operator new(index* kGrain);
}

void freeFrameMemory(void* frame, std::size_t size) noexcept {
    const std::size_t index = sizeIndex(size);
    FreeFrames& frames = freeFrames();
    if (index >= kKeptSizes || frames.count[index] >= kKeptEach) {
        ::operator delete(frame);
        return;
    }
    frames.first[index] = ::new (frame) FreeFrame{frames.first[index]};
    ++frames.count[index];
}

}  // namespace machine::task_detail
