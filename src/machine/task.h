// A piece of the game that can wait: a coroutine that another one awaits, giving its result.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "machine/coroutine.h"

namespace machine {

namespace task_detail {

// The memory of a task's coroutine. A game makes one for every key and line it waits for; freed
// ones are kept by size and given out again, so a long run reuses the same few instead of
// asking the heap, and the page's heap stays as it is.
void* frameMemory(std::size_t size);
void freeFrameMemory(void* frame, std::size_t size) noexcept;

// Goes on with a coroutine from inside another one. Out of line, so that no compiler turns it
// into a jump that the web build's target cannot make.
void resumeFrom(coro::coroutine_handle<> coroutine);

// The names of the promises and awaiters are the language's own.
// NOLINTBEGIN(readability-identifier-naming,readability-convert-member-functions-to-static)

// What every task's promise shares: who awaits it, and how it hands control back.
struct PromiseBase {
    coro::coroutine_handle<> awaiting;  // the coroutine that awaits this one, if any
    bool runningInline = false;         // started by its awaiter and not yet suspended since

    // Every task starts only when it is awaited (or begun), so its awaiter is known first.
    coro::suspend_always initial_suspend() noexcept { return {}; }

    struct Finished {
        bool await_ready() const noexcept { return false; }
        template <typename Promise>
        void await_suspend(coro::coroutine_handle<Promise> self) noexcept {
            const PromiseBase& promise = self.promise();
            coro::coroutine_handle<> awaiter = promise.awaiting;
            // A task that ended without waiting returns to its awaiter by the call that began it.
            // One that waited goes on in its awaiter from here: the awaiter may end this task's
            // life, so nothing of it is touched after.
            if (!promise.runningInline && awaiter) {
                resumeFrom(awaiter);
            }
        }
        void await_resume() const noexcept {}
    };
    Finished final_suspend() noexcept { return {}; }

    static void* operator new(std::size_t size) { return frameMemory(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { freeFrameMemory(frame, size); }

    // The game throws nothing; anything thrown is a fault that ends the program.
    [[noreturn]] void unhandled_exception() const noexcept { std::terminate(); }
};

}  // namespace task_detail

template <typename T = void>
class Task;

namespace task_detail {

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <typename Value>
    void return_value(Value&& result) {
        value.emplace(std::forward<Value>(result));
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

}  // namespace task_detail

// Owns its coroutine. Awaiting it runs it at once; when it ends without waiting, its awaiter
// goes on in the same call, so a loop of tasks that never wait needs no deeper stack. When it
// waits, its awaiter waits with it, and the machine resumes the innermost waiting one.
template <typename T>
class [[nodiscard]] Task {
public:
    using promise_type = task_detail::Promise<T>;
    using Handle = coro::coroutine_handle<promise_type>;

    explicit Task(Handle handle) noexcept : handle_(handle) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { destroy(); }

    // For a driver: runs the task up to its first wait, or to its end.
    void begin() { start(nullptr); }
    bool done() const noexcept { return !handle_ || handle_.done(); }
    // For a driver, once done.
    T result() {
        if constexpr (!std::is_void_v<T>) {
            return std::move(*handle_.promise().value);
        }
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(coro::coroutine_handle<> awaiter) {
        start(awaiter);
        return !handle_.done();
    }
    T await_resume() { return result(); }
    // NOLINTEND(readability-identifier-naming,readability-convert-member-functions-to-static)

private:
    void start(coro::coroutine_handle<> awaiter) {
        task_detail::PromiseBase& promise = handle_.promise();
        promise.awaiting = awaiter;
        promise.runningInline = true;
        task_detail::resumeFrom(handle_);
        promise.runningInline = false;
    }
    void destroy() {
        if (handle_) {
            handle_.destroy();
        }
    }

    Handle handle_;
};

namespace task_detail {

template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(Task<T>::Handle::from_promise(*this));
}

inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(Task<void>::Handle::from_promise(*this));
}

}  // namespace task_detail

}  // namespace machine
