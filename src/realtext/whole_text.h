// The whole-text readings without raising and with positions of any size:
// what the C interface is built on. ParseRealText and ParseRealTextToDouble
// report a position as an int, which a text of 2^31 units or more can
// outrun; these give the exact 64-bit position, so that their callers can
// tell a position they cannot report from one they can.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vetsi/extended.h"

namespace vetsi::internal {

// A whole text's reading: `position` is 0 where the whole text is a number,
// else the 1-based index of the unit that breaks the syntax (the end counting
// as the unit after the last), and `value` is then not set. `overflow`: the
// number is beyond the range (where the throwing calls raise EOverflow), and
// `value` is not set either.
template <typename T>
struct WholeRead {
  T value;
  uint64_t position;
  bool overflow;
};

// ParseRealText's reading; of bytes (each byte one unit) or of UTF-16 units.
WholeRead<Extended> ReadExtended(const char* text, size_t length) noexcept;
WholeRead<Extended> ReadExtended(const char16_t* text, size_t length) noexcept;
// ParseRealTextToDouble's: the reading, then the store into a double.
WholeRead<double> ReadDouble(const char* text, size_t length) noexcept;
WholeRead<double> ReadDouble(const char16_t* text, size_t length) noexcept;
// The reading, then the store into a float.
WholeRead<float> ReadFloat(const char* text, size_t length) noexcept;
WholeRead<float> ReadFloat(const char16_t* text, size_t length) noexcept;

// The exact extended value of a 64-bit integer.
Extended FromInteger(uint64_t n) noexcept;

}  // namespace vetsi::internal
