#include "agent/runtime/detached_call.hpp"

#include <windows.h>

#include <boost/asio/cancellation_state.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/windows/object_handle.hpp>

#include <thread>
#include <utility>

namespace runtime {

namespace net = boost::asio;

namespace {

[[noreturn]] void throw_last_error(const char* what) {
  throw boost::system::system_error(static_cast<int>(::GetLastError()), boost::system::system_category(), what);
}

// Only the wait is a coroutine: the work reaches its thread before it.
net::awaitable<void> wait_until_set(HANDLE event) {
  net::windows::object_handle done(co_await net::this_coro::executor, event);
  // A wait on a handle takes no cancellation slot of its own, so the coroutine's
  // cancellation cancels the wait by hand.
  net::cancellation_slot slot = (co_await net::this_coro::cancellation_state).slot();
  struct Unhook {
    net::cancellation_slot& slot;
    ~Unhook() {
      if (slot.is_connected()) slot.clear();
    }
  } unhook{slot};
  if (slot.is_connected()) slot.assign([&done](net::cancellation_type) { done.cancel(); });
  co_await done.async_wait(net::use_awaitable);
}

}  // namespace

net::awaitable<void> call_detached(std::function<void()> work) {
  // Windows has no socket pair: the thread sets an event through a handle of its
  // own instead, so it never touches what the event loop may already have freed.
  const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) throw_last_error("CreateEvent");
  HANDLE signal_end = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), event, ::GetCurrentProcess(), &signal_end, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    ::CloseHandle(event);
    throw_last_error("DuplicateHandle");
  }
  try {
    std::thread([work = std::move(work), signal_end] {
      work();
      ::SetEvent(signal_end);
      ::CloseHandle(signal_end);
    }).detach();
  } catch (...) {
    ::CloseHandle(event);
    ::CloseHandle(signal_end);
    throw;
  }
  return wait_until_set(event);
}

}  // namespace runtime
