// Client messages of arbitrary bytes into the simulator's request decoder: the
// first byte is the message id (every request id is below 256), the rest are its
// fields ("\0"-terminated, as on the wire). A message the decoder cannot read
// fails only as a WireError (the simulator answers it with error 320); one it
// reads gives a journal entry that names the request and survives a trip through
// its JSON line unchanged, so the tests that read the journal see every field.
#include <boost/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tws-sim/protocol/requests.hpp"
#include "twsclient/wire/fields.hpp"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int id = data[0];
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
