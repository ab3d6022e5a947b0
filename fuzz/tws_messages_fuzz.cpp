// TWS messages of arbitrary bytes through the client's own decoder table and
// state, as one session: the input is a run of messages separated by "\n~~\n",
// each its message id as one byte (every id TWS sends is below 256) followed by
// its fields ("\0"-terminated, as on the wire). Every request the messages answer is waiting for its answer,
// as if the client had asked, and every quote they name is tracked; orders are
// the ones the messages open. TWS errors then find a request, an order, a quote
// or nothing under their id, as in a real session.
//
// What must hold: a malformed message fails only as a WireError (the client then
// drops the link), and every text the client hands on (answers, failures of
// requests, positions, open orders, console lines) is well-formed UTF-8 that the
// agent's JSON writer takes, so every reply a handler builds from them can be sent.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "agent/runtime/json_text.hpp"
#include "twsclient/client/client_state.hpp"
#include "twsclient/client/message_table.hpp"
#include "twsclient/wire/fields.hpp"
#include "twsclient/wire/message_ids.hpp"
#include "twsclient/wire/utf8_text.hpp"

namespace {

namespace json = boost::json;
namespace in = tws::wire::in;

constexpr std::string_view kNextMessage = "\n~~\n";

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// Strict UTF-8 everywhere: the writer alone would also take the encoded lone
// surrogates that the JSON reader keeps, which no TWS text may become.
bool all_utf8(const json::value& v) {
  if (v.is_string()) return tws::wire::is_utf8(v.get_string());
  if (v.is_array()) {
    for (const auto& item : v.get_array())
      if (!all_utf8(item)) return false;
  }
  if (v.is_object()) {
    for (const auto& member : v.get_object())
      if (!tws::wire::is_utf8(member.key()) || !all_utf8(member.value())) return false;
  }
  return true;
}

void must_write(const json::value& reply, const char* from) {
  if (!all_utf8(reply)) fail(std::string("a reply built from ") + from + " holds text that is not UTF-8");
  try {
    (void)runtime::write_json(reply);
  } catch (const runtime::JsonError& e) {
    fail(std::string("a reply built from ") + from + " cannot be written: " + e.what());
  }
}

json::object contract_json(const broker::Contract& c) {
  return {{"symbol", c.symbol},          {"secType", c.secType},
          {"expiry", c.lastTradeDateOrContractMonth}, {"right", c.right},
          {"multiplier", c.multiplier},  {"exchange", c.exchange},
          {"primaryExchange", c.primaryExchange},     {"currency", c.currency},
          {"localSymbol", c.localSymbol}, {"tradingClass", c.tradingClass}};
}

json::object details_json(const broker::ContractDetails& d) {
  auto o = contract_json(d.contract);
  o["longName"] = d.longName;
  o["timeZoneId"] = d.timeZoneId;
  return o;
}

json::value answer_json(const std::vector<broker::AccountSummaryRow>& rows) {
  json::array out;
  for (const auto& r : rows) out.push_back(json::object{{"account", r.account}, {"tag", r.tag}, {"value", r.value}, {"currency", r.currency}});
  return out;
}
json::value answer_json(const std::vector<broker::ContractDetails>& found) {
  json::array out;
  for (const auto& d : found) out.push_back(details_json(d));
  return out;
}
json::value answer_json(const std::vector<broker::SymbolMatch>& matches) {
  json::array out;
  for (const auto& m : matches) out.push_back(contract_json(m.contract));
  return out;
}
json::value answer_json(const std::vector<broker::HistoricalBar>& bars) {
  json::array out;
  for (const auto& b : bars) out.push_back(json::object{{"date", b.date}, {"open", b.open}, {"close", b.close}});
  return out;
}
json::value answer_json(const std::string& report) { return json::string(report); }
json::value answer_json(const std::vector<broker::ScanRow>& rows) {
  json::array out;
  for (const auto& r : rows) out.push_back(r.contractDetails ? json::value(details_json(*r.contractDetails)) : nullptr);
  return out;
}

// One session's client state with everything the messages may answer.
class Session {
 public:
  explicit Session(boost::asio::io_context& io) : io_(io), state_(io.get_executor()) {
    state_.set_notice_handler([](const std::string& line) { must_write(json::string(line), "a console line"); });
    handshake_ = state_.begin_session();
    initial_sync_ = state_.begin_initial_sync();
  }

  // The request, order or quote the message answers, made before it arrives.
  void ask_for(int id, std::string_view payload) {
    tws::wire::Decoder peek(payload);
    peek.skip();
    try {
      switch (id) {
        case in::TICK_PRICE: return quote(tws::market_data::decode_tick_price(peek).tickerId);
        case in::TICK_SIZE: return quote(tws::market_data::decode_tick_size(peek).tickerId);
        case in::ACCOUNT_SUMMARY: return ask<std::vector<broker::AccountSummaryRow>>(tws::account::decode_account_summary(peek).reqId);
        case in::ACCOUNT_SUMMARY_END: return ask<std::vector<broker::AccountSummaryRow>>(tws::account::decode_account_summary_end(peek));
        case in::CONTRACT_DATA: return ask<std::vector<broker::ContractDetails>>(tws::contracts::decode_contract_data(peek).reqId, {200});
        case in::CONTRACT_DATA_END: return ask<std::vector<broker::ContractDetails>>(tws::contracts::decode_contract_data_end(peek), {200});
        case in::SYMBOL_SAMPLES: return ask<std::vector<broker::SymbolMatch>>(tws::contracts::decode_symbol_samples(peek).reqId);
        case in::HISTORICAL_DATA: return ask<std::vector<broker::HistoricalBar>>(tws::historical::decode_historical_data(peek).reqId);
        case in::FUNDAMENTAL_DATA: return ask<std::string>(tws::fundamentals::decode_fundamental_data(peek).reqId, {430});
        case in::SCANNER_DATA: return ask<std::vector<broker::ScanRow>>(tws::scanner::decode_scanner_data(peek).reqId);
        default: return;
      }
    } catch (const tws::wire::WireError&) {
      // The client itself will refuse it.
    }
  }

  // False once a message broke the link.
  bool receive(std::string_view payload) {
    try {
      tws::dispatch_message(payload, state_);
      return true;
    } catch (const tws::wire::WireError& e) {
      state_.unlink(std::string("TWS sent a malformed message: ") + e.what());
      return false;
    }
  }

  // Every answer and failure, the kept positions and orders, then the link's end.
  void check_everything_writable() {
    for (const auto& p : state_.positions()) {
      auto o = contract_json(p.contract);
      o["account"] = p.account;
      must_write(o, "a position");
    }
    for (const auto& h : state_.open_orders()) {
      auto o = contract_json(h->contract);
      o["action"] = h->order.action;
      o["orderType"] = h->order.orderType;
      o["tif"] = h->order.tif;
      o["ocaGroup"] = h->order.ocaGroup;
      o["account"] = h->order.account;
      if (h->orderStatus) o["status"] = h->orderStatus->status;
      must_write(o, "an open order");
    }
    state_.unlink("TWS link lost");
    for (auto& collect : answers_) collect();
    collect(handshake_, [](const tws::SessionReady& r) { return json::value{{"accounts", r.accounts}}; });
    io_.run();
    io_.restart();
  }

 private:
  template <typename T>
  void ask(int reqId, std::set<int> empty_on = {}) {
    if (asked_.count(reqId) != 0) return;
    asked_.insert(reqId);
    auto pending = state_.expect<T>(reqId, "request", std::move(empty_on));
    answers_.push_back([this, pending] { collect(pending, [](const T& answer) { return answer_json(answer); }); });
  }

  void quote(int tickerId) {
    if (asked_.count(tickerId) != 0) return;
    asked_.insert(tickerId);
    state_.track_quote(tickerId, std::make_shared<broker::LiveQuote>());
  }

  // The answer, or the failure the handler would put in its error reply.
  template <typename T, typename ToJson>
  void collect(std::shared_ptr<tws::Pending<T>> pending, ToJson to_json) {
    boost::asio::co_spawn(io_, pending->wait(std::chrono::seconds(0)), [to_json](std::exception_ptr e, T answer) {
      if (!e) return must_write(to_json(answer), "an answer");
      try {
        std::rethrow_exception(e);
      } catch (const tws::RequestFailed& failed) {
        must_write(json::object{{"error", failed.what()}}, "a failed request");
      }
    });
  }

  boost::asio::io_context& io_;
  tws::ClientState state_;
  std::shared_ptr<tws::Pending<tws::SessionReady>> handshake_;
  std::shared_ptr<tws::Pending<bool>> initial_sync_;
  std::set<int> asked_;
  std::vector<std::function<void()>> answers_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // One event loop for every input, as the agent has one: making one costs more
  // than most inputs.
  static boost::asio::io_context io;
  Session session(io);
  while (!input.empty()) {
    const auto end = input.find(kNextMessage);
    const std::string_view message = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + kNextMessage.size());
    if (message.empty()) continue;

    const int id = static_cast<unsigned char>(message[0]);
    std::string payload = std::to_string(id);
    payload.push_back('\0');
    payload.append(message.substr(1));
    session.ask_for(id, payload);
    if (!session.receive(payload)) break;
  }
  session.check_everything_writable();
  return 0;
}
