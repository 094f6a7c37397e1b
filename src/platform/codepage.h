// The code pages of this platform: UTF-8 serves as the ANSI and the OEM code
// page. ASCII text is its own bytes, and a byte of 128 or more never decodes to
// an ASCII character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vetsi::platform {

// The system's code page identifier for UTF-8.
inline constexpr uint32_t kAnsiCodePage = 65001;

// Text to bytes. A lone surrogate, which UTF-8 cannot carry, becomes the code
// page's default character U+FFFD.
std::string EncodeAnsi(std::u16string_view text);

// The same into `out`, which must have room for kMaxBytesPerUnit bytes for
// every unit of `text`; returns the number of bytes written. It allocates
// nothing, for texts that must go out while memory is exhausted.
inline constexpr size_t kMaxBytesPerUnit = 3;
size_t EncodeAnsi(std::u16string_view text, char* out);

// Bytes to text, appended to `out`, which must have room for `count` units (a
// byte never yields more than one unit). Returns the number of units written.
// Every byte that is not part of a well-formed sequence becomes U+FFFD.
size_t DecodeAnsi(const uint8_t* bytes, size_t count, char16_t* out);

}  // namespace vetsi::platform
