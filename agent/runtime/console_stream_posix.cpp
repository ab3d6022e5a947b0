/*
 * Writes the line's UTF-8 bytes unchanged, adds a newline, and flushes the stream after each line.
 */
#include "agent/runtime/console_stream.hpp"

namespace runtime {

void write_line(std::FILE* stream, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace runtime
