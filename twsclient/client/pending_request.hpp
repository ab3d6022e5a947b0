#pragma once
// A request to TWS that waits for its answer: the answer, a TWS error for its id,
// the loss of the link or its time-out completes it, whichever comes first.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace tws {

// Raised by every wait that TWS ends with an error, a lost link or silence.
struct RequestFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class PendingRequest {
 public:
  virtual ~PendingRequest() = default;
  virtual void fail(std::string message) = 0;
  // A TWS error for this request's id; the request decides what it means.
  virtual void on_tws_error(int code, const std::string& text) = 0;
  virtual bool completed() const = 0;
};

template <typename T>
class Pending final : public PendingRequest {
 public:
  // `what` names the request in failure messages; TWS error codes in
  // `empty_on` end it with an empty answer instead of a failure.
  Pending(boost::asio::any_io_executor executor, std::string what, std::set<int> empty_on = {})
      : wake_(std::move(executor)), what_(std::move(what)), empty_on_(std::move(empty_on)) {}

  // Where multi-message answers collect until their end marker.
  T& partial() { return partial_; }

  void finish() { finish(std::move(partial_)); }
  void finish(T value) {
    if (completed()) return;
    result_ = std::move(value);
    wake_.cancel();
  }
  void fail(std::string message) override {
    if (completed()) return;
    failure_ = std::move(message);
    wake_.cancel();
  }
  void on_tws_error(int code, const std::string& text) override {
    if (empty_on_.count(code) != 0) {
      finish(T{});
      return;
    }
    fail("TWS error " + std::to_string(code) + " on " + what_ + ": " + text);
  }
  bool completed() const override { return result_.has_value() || failure_.has_value(); }
  // TWS never answered: the request may still be live at TWS.
  bool timed_out() const { return timed_out_; }

  boost::asio::awaitable<T> wait(std::chrono::steady_clock::duration timeout) {
    if (!completed()) {
      wake_.expires_after(timeout);
      boost::system::error_code ec;
      co_await wake_.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    }
    if (result_) co_return std::move(*result_);
    if (failure_) throw RequestFailed(*failure_);
    timed_out_ = true;
    failure_ = "TWS did not answer the " + what_ + " in time";
    throw RequestFailed(*failure_);
  }

 private:
  boost::asio::steady_timer wake_;
  std::string what_;
  std::set<int> empty_on_;
  T partial_{};
  std::optional<T> result_;
  std::optional<std::string> failure_;
  bool timed_out_ = false;
};

}  // namespace tws
