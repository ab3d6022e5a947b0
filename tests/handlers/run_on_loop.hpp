#pragma once
// Runs handler coroutines on a fresh io_context, as the agent does, and hands back
// what they answered (or rethrows what they raised).
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/json/value.hpp>
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agent/runtime/json_text.hpp"
#include "agent/runtime/reply.hpp"

namespace testing_support {

inline runtime::Reply run_on_loop(std::function<boost::asio::awaitable<runtime::Reply>()> task) {
  boost::asio::io_context loop;
  std::optional<runtime::Reply> reply;
  std::exception_ptr failure;
  boost::asio::co_spawn(loop, task(), [&](std::exception_ptr raised, runtime::Reply answer) {
    failure = raised;
    if (!raised) reply = std::move(answer);
  });
  loop.run();
  if (failure) std::rethrow_exception(failure);
  return std::move(*reply);
}

// The reply's exact text on the backend link.
inline std::string reply_text(std::function<boost::asio::awaitable<runtime::Reply>()> task) {
  return runtime::write_json(run_on_loop(std::move(task)));
}

struct Outcome {
  std::string reply;    // the reply's JSON text, empty when the handler raised
  std::string failure;  // what it raised, empty when it answered
};

// Runs every task at once on one loop, so their pauses overlap.
inline std::vector<Outcome> run_together(const std::vector<std::function<boost::asio::awaitable<runtime::Reply>()>>& tasks) {
  boost::asio::io_context loop;
  std::vector<Outcome> outcomes(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    boost::asio::co_spawn(loop, tasks[i](), [&outcomes, i](std::exception_ptr raised, runtime::Reply answer) {
      if (!raised) {
        outcomes[i].reply = runtime::write_json(answer);
        return;
      }
      try {
        std::rethrow_exception(raised);
      } catch (const std::exception& e) {
        outcomes[i].failure = e.what();
      }
    });
  }
  loop.run();
  return outcomes;
}

// Standard output written while `body` runs.
template <typename Body>
std::string printed_by(Body&& body) {
  ::testing::internal::CaptureStdout();
  try {
    body();
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    throw;
  }
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace testing_support
