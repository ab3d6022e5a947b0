#pragma once
// What the JSON reader and writer both need to know about UTF-8 bytes.
namespace runtime::utf8 {

// The bytes after a multi-byte character's lead byte are 10xxxxxx.
inline bool is_continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

}  // namespace runtime::utf8
