// Client messages of arbitrary bytes into the simulator's request decoder: the
// first byte picks the message id, the rest are its fields ("\0"-terminated, as
// on the wire). A message the decoder cannot read fails only as a WireError (the
// simulator answers it with error 320); one it reads gives a journal entry that
// names the request and survives a trip through its JSON line unchanged, so the
// tests that read the journal see every field.
#include <boost/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tws-sim/protocol/requests.hpp"
#include "twsclient/wire/fields.hpp"
#include "twsclient/wire/message_ids.hpp"

namespace {

namespace out = tws::wire::out;

// Every request a client may send, and one that no client sends.
constexpr int kIds[] = {
    out::REQ_MKT_DATA,           out::CANCEL_MKT_DATA,           out::PLACE_ORDER,
    out::CANCEL_ORDER,           out::REQ_OPEN_ORDERS,           out::REQ_ACCOUNT_DATA,
    out::REQ_EXECUTIONS,         out::REQ_IDS,                   out::REQ_CONTRACT_DATA,
    out::REQ_AUTO_OPEN_ORDERS,   out::REQ_ALL_OPEN_ORDERS,       out::REQ_HISTORICAL_DATA,
    out::REQ_SCANNER_SUBSCRIPTION, out::CANCEL_SCANNER_SUBSCRIPTION, out::CANCEL_HISTORICAL_DATA,
    out::REQ_FUNDAMENTAL_DATA,   out::CANCEL_FUNDAMENTAL_DATA,   out::REQ_GLOBAL_CANCEL,
    out::REQ_MARKET_DATA_TYPE,   out::REQ_POSITIONS,             out::REQ_ACCOUNT_SUMMARY,
    out::CANCEL_ACCOUNT_SUMMARY, out::CANCEL_POSITIONS,          out::START_API,
    out::REQ_ACCOUNT_UPDATES_MULTI, out::CANCEL_ACCOUNT_UPDATES_MULTI, out::REQ_MATCHING_SYMBOLS,
    out::REQ_PNL,                out::CANCEL_PNL,                out::REQ_PNL_SINGLE,
    out::CANCEL_PNL_SINGLE,      out::REQ_COMPLETED_ORDERS,      999,
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int id = kIds[data[0] % std::size(kIds)];
  std::string payload = std::to_string(id);
  payload.push_back('\0');
  payload.append(reinterpret_cast<const char*>(data + 1), size - 1);

  sim::protocol::Decoded decoded;
  try {
    decoded = sim::protocol::decode_request(payload);
  } catch (const tws::wire::WireError&) {
    return 0;
  }
  const auto* name = decoded.journal.if_contains("msg");
  if (name == nullptr || !name->is_string() || name->as_string() != sim::protocol::request_name(id))
    fail("the journal entry does not name the request " + std::to_string(id));

  const std::string line = boost::json::serialize(decoded.journal);
  boost::json::value read_back;
  try {
    read_back = boost::json::parse(line);
  } catch (const std::exception& e) {
    fail(std::string("the journal line does not read back (") + e.what() + "): " + line);
  }
  if (read_back != decoded.journal) fail("the journal line reads back as something else: " + line);
  return 0;
}
