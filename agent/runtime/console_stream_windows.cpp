#include "agent/runtime/console_stream.hpp"

#include <windows.h>

#include <string>

namespace runtime {

namespace {

// The console window behind `stream`, if it is one (not a pipe or a file).
HANDLE console_of(std::FILE* stream) {
  const HANDLE handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

// A console shows what it is given as UTF-16 whatever its code page, so the
// pictographs show without changing the console's settings for other programs.
bool write_to_console(HANDLE console, std::string_view line) {
  std::string text(line);
  text += "\r\n";
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (units <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  const wchar_t* next = wide.data();
  DWORD left = static_cast<DWORD>(wide.size());
  while (left > 0) {
    DWORD written = 0;
    if (!::WriteConsoleW(console, next, left, &written, nullptr) || written == 0) return false;
    next += written;
    left -= written;
  }
  return true;
}

}  // namespace

void write_line(std::FILE* stream, std::string_view line) {
  if (const HANDLE console = console_of(stream)) {
    // Whatever the C library still holds goes first, so the lines keep their order.
    std::fflush(stream);
    if (write_to_console(console, line)) return;
  }
  // A pipe or a file gets the UTF-8 bytes; the C library ends the line the Windows way.
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace runtime
