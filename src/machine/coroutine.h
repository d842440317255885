// The language's coroutine support, from wherever this compiler keeps it.
#pragma once

// The web build's compiler has only the older, experimental header, and warns at every
// coroutine that this support is going away: the warning is silenced for the files that include
// this one, and only there.
#if __has_include(<coroutine>)
#include <coroutine>
namespace machine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace machine::coro
#else
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#include <experimental/coroutine>
namespace machine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace machine::coro
#endif
