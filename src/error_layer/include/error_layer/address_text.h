// Addresses and module names as the texts of the error layer show them.
#pragma once

#include <cstdint>
#include <string_view>

namespace vetsi {

// An address in a text is always 8 uppercase hexadecimal digits with leading
// zeros. On a 64-bit system an address can be wider than that; the text then
// shows its low 32 bits. Addresses relative to a module fit whole, since no
// module of the program comes near 4 GiB; absolute ones keep their position
// within any 4 GiB, which is what a reader matches against a map of the module.
inline constexpr int kAddressDigits = 8;

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the 8 digits of `address` to out[0] .. out[7]. Allocates nothing.
constexpr void WriteAddressDigits(uintptr_t address, char* out) {
  for (int i = kAddressDigits - 1; i >= 0; --i) {
    out[i] = kHexDigits[address & 0xF];
    address >>= 4;
  }
}

// A module is named by its file name: the part of its path after the last of
// the `separators` (the whole path when it has none).
constexpr std::u16string_view ModuleFileName(std::u16string_view path,
                                             std::u16string_view separators) {
  const size_t last = path.find_last_of(separators);
  return last == std::u16string_view::npos ? path : path.substr(last + 1);
}

}  // namespace vetsi
