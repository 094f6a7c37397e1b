// The system's code pages: the ANSI code page, in which the console streams
// write text and read numbers, and the OEM code page of the last-resort text.
// Windows has both, read once at start-up; on POSIX UTF-8 serves as either.
// Every code page writes ASCII text as its own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vetsi::platform {

// Text to bytes, converted without flags: a character the code page lacks
// (for UTF-8: a lone surrogate) becomes the code page's default character.
std::string EncodeAnsi(std::u16string_view text);

// The same into `out`, which must have room for kMaxBytesPerUnit bytes for
// every unit of `text`; returns the number of bytes written. It allocates
// nothing, for texts that must go out while memory is exhausted.
inline constexpr size_t kMaxBytesPerUnit = 3;
size_t EncodeAnsi(std::u16string_view text, char* out);
// The same in the OEM code page.
size_t EncodeOem(std::u16string_view text, char* out);

// Bytes to text, appended to `out`, which must have room for `count` units (a
// byte never yields more than one unit). Returns the number of units written.
// A byte that is not part of a well-formed sequence becomes the code page's
// default character (U+FFFD for UTF-8), never an ASCII one.
size_t DecodeAnsi(const uint8_t* bytes, size_t count, char16_t* out);

}  // namespace vetsi::platform
