#pragma once
// Work that may block for as long as it likes, kept off the event loop: it runs on a
// detached thread that shares nothing with the loop, and the coroutine awaiting it
// can be cancelled at once, the process ending while the work is still stuck.
// Each system has its own file for how the thread tells the loop it is done
// (detached_call_posix.cpp, detached_call_windows.cpp).
#include <boost/asio/awaitable.hpp>

#include <functional>

namespace runtime {

// Starts `work` on its own thread at once; the awaitable completes once the work
// has returned. Anything the work produces
// goes through state that the caller shares with it. Throws
// boost::system::system_error (operation_aborted) when the awaiting coroutine is
// cancelled; the work then goes on and its result is dropped.
boost::asio::awaitable<void> call_detached(std::function<void()> work);

}  // namespace runtime
