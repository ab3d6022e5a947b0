#pragma once
// Runs handler coroutines side by side on one io_context, as the agent does, so
// that cases with real-time pauses cost the longest pause once, not their sum.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/json/value.hpp>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "agent/runtime/json_text.hpp"

namespace market_tests {

struct Outcome {
  std::optional<boost::json::value> reply;
  std::string failure;  // what() of the exception when the handler failed

  // The reply as the backend would receive it, or "failed: ..." when there was none.
  std::string text() const { return reply ? runtime::write_json(*reply) : "failed: " + failure; }
};

inline std::vector<Outcome> run_all(std::vector<boost::asio::awaitable<boost::json::value>> work) {
  boost::asio::io_context io;
  std::vector<Outcome> outcomes(work.size());
  for (std::size_t i = 0; i < work.size(); ++i) {
    boost::asio::co_spawn(io, std::move(work[i]), [&outcomes, i](std::exception_ptr failure, boost::json::value reply) {
      if (!failure) {
        outcomes[i].reply = std::move(reply);
        return;
      }
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception& e) {
        outcomes[i].failure = e.what();
      }
    });
  }
  io.run();
  return outcomes;
}

inline Outcome run_one(boost::asio::awaitable<boost::json::value> work) {
  std::vector<boost::asio::awaitable<boost::json::value>> single;
  single.push_back(std::move(work));
  return run_all(std::move(single)).front();
}

inline boost::json::value json(std::string_view text) { return runtime::read_json(text); }

}  // namespace market_tests
