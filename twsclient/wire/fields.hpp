#pragma once
// The TWS socket protocol's framing: every message is a 4-byte big-endian length
// followed by NUL-terminated text fields. Shared by the client and the simulator.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tws::wire {

struct WireError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Large enough for a year of one-minute bars in one message, small enough that a
// corrupt length cannot make us allocate gigabytes.
inline constexpr std::size_t kMaxFrameSize = 64u << 20;

inline constexpr double kUnsetDouble = std::numeric_limits<double>::max();
inline constexpr int kUnsetInteger = std::numeric_limits<int>::max();

// Numbers as the protocol writes them: the shortest text that reads back to the
// same double, whole numbers without a fraction ("100", "150.46", "1e-7").
std::string format_number(double value);

// Builds one message's fields. Text containing NUL is refused: on this wire it
// would split into extra fields and change what TWS reads.
class Encoder {
 public:
  // A request that opens with its message id and the version of its layout.
  static Encoder request(int message_id, int version) {
    Encoder out;
    out.integer(message_id).integer(version);
    return out;
  }

  Encoder& text(std::string_view value);
  Encoder& integer(long long value);
  Encoder& boolean(bool value);  // "1" / "0"
  Encoder& number(double value);
  Encoder& number_or_unset(double value);     // "" for kUnsetDouble
  Encoder& integer_or_unset(int value);       // "" for kUnsetInteger
  Encoder& decimal(double value) { return number_or_unset(value); }

  const std::string& payload() const { return payload_; }
  // Length prefix plus payload, ready for the socket.
  std::string frame() const;

 private:
  std::string payload_;
};

std::string frame(std::string_view payload);

// Reads one message's fields in order. Every accessor throws WireError when the
// message is shorter than expected or a field is not of the expected form.
class Decoder {
 public:
  explicit Decoder(std::string_view payload);

  bool done() const { return next_ >= fields_.size(); }
  std::size_t remaining() const { return fields_.size() - next_; }
  std::string_view view();              // the field's bytes as TWS sent them
  std::string text();                   // the field as UTF-8 (see utf8_text.hpp)
  long long integer();                 // "" reads as 0
  int int32();
  int int_or_unset();                  // "" reads as kUnsetInteger
  bool boolean();                      // "" and "0" are false
  double number();                     // "" reads as 0
  double number_or_unset();            // "" reads as kUnsetDouble
  double decimal();                    // sizes: "" reads as kUnsetDouble
  void skip(std::size_t count = 1);

 private:
  std::vector<std::string_view> fields_;
  std::size_t next_ = 0;
};

// Cuts a byte stream into message payloads.
class FrameSplitter {
 public:
  void append(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole payload, if one has arrived. Throws WireError on a frame larger
  // than kMaxFrameSize.
  std::optional<std::string> next();
  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
};

}  // namespace tws::wire
