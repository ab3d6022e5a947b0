// The backend link's JSON. The first byte picks the case, the rest is the input:
//  - read: whatever the reader accepts (a text or a binary message), the writer
//    writes as one line of printable ASCII, and that line reads back and writes
//    to the same line. Anything else the reader refuses as a JsonError.
//  - write: a text of arbitrary bytes, as a string and as a member name, is either
//    refused as a JsonError with the output left as it was, or written so that it
//    reads back and writes to the same line.
#include <boost/json/value.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "agent/runtime/json_text.hpp"

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s\n%.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// The writer's promise: one line of space..tilde that the reader takes back
// and the writer writes again unchanged.
void check_written(std::string_view written) {
  for (const char c : written)
    if (c < 0x20 || c > 0x7e) fail("the writer wrote a byte outside printable ASCII:", written);
  std::string again;
  try {
    again = runtime::write_json(runtime::read_json(written));
  } catch (const runtime::JsonError& e) {
    fail("the reader refused what the writer wrote:", written);
  }
  if (again != written) fail("a second round trip changed the text:", std::string(written) + "\n" + again);
}

void read_case(std::string_view bytes, bool binary) {
  boost::json::value value;
  try {
    value = runtime::read_json(bytes, binary);
  } catch (const runtime::JsonError&) {
    return;
  }
  std::string written;
  try {
    written = runtime::write_json(value);
  } catch (const runtime::JsonError& e) {
    fail("the writer refused a value the reader accepted:", e.what());
  }
  check_written(written);
}

void write_case(std::string_view bytes) {
  const boost::json::value value = {{"text", boost::json::string(bytes)},
                                    {boost::json::string_view(bytes.data(), bytes.size()), 1}};
  const std::string before = "[";
  std::string out = before;
  try {
    runtime::write_json(value, out);
  } catch (const runtime::JsonError&) {
    if (out != before) fail("a refused value left output behind:", out);
    return;
  }
  if (out.compare(0, before.size(), before) != 0) fail("the writer changed what came before:", out);
  check_written(std::string_view(out).substr(before.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: read_case(bytes, false); break;
    case 1: read_case(bytes, true); break;  // binary messages may be UTF-16 or UTF-32
    default: write_case(bytes); break;
  }
  return 0;
}
