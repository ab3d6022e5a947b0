#pragma once
// One line of UTF-8 text onto standard output or standard error, flushed at once so
// a supervisor reading a pipe sees each line as it is written. Each system has its
// own file (console_stream_posix.cpp, console_stream_windows.cpp): a Windows
// console takes UTF-16, not the bytes of UTF-8.
#include <cstdio>
#include <string_view>

namespace runtime {

// `stream` is stdout or stderr; the line's end is added.
void write_line(std::FILE* stream, std::string_view line);

}  // namespace runtime
