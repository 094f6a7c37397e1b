// Integers written as decimal digits: by pairs from a table, and eight at a
// time in the lanes of one word.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "compiler.h"

namespace vetsi {

// Two decimal digits per lookup: "00", "01", ... "99".
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The four digits of n < 10^4 at p, as two pairs: (n * 5243) >> 19 is n / 100
// below 43699 (tools/check_bounds.py).
VETSI_INLINE void WriteFourDigits(uint32_t n, char* p) {
  const uint32_t hundreds = (n * 5243) >> 19;
  std::memcpy(p, kDigitPairs + 2 * hundreds, 2);
  std::memcpy(p + 2, kDigitPairs + 2 * (n - hundreds * 100), 2);
}

// The eight digits of n < 10^8 as eight bytes in text order, all lanes at
// once: the two halves of four digits in 32-bit lanes, their hundreds and
// rest in 16-bit lanes, then tens and units in bytes. Each lane's quotient
// comes from a multiplication by a scaled reciprocal ((v * 10486) >> 20 is
// v / 100 below 43699, (v * 103) >> 10 is v / 10 below 179; tools/
// check_bounds.py) whose product stays inside the lane.
inline uint64_t EightDigitBytes(uint32_t n) {
  uint64_t x = (n / 10000) | (uint64_t{n % 10000} << 32);
  const uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Fu;
  x = hundreds | ((x - hundreds * 100) << 16);
  const uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Fu;
  x = tens | ((x - tens * 10) << 8);
  if constexpr (std::endian::native == std::endian::big) x = ByteSwap64(x);
  return x + 0x3030303030303030u;
}

// The `count` digits of `value` (leading zeros kept) before `end`, where the
// buffer has room for 24 characters: eight at a time from the right, and the
// last four or fewer by pairs, which short strings (the two or three digits of
// a scientific text) are all of. Returns where the digits start.
VETSI_INLINE char* WriteDigitsBefore(uint64_t value, int count, char* end) {
  assert(count >= 1 && count <= 20);
  char* p = end;
  for (; count - (end - p) > 4; p -= 8) {
    const uint64_t bytes = EightDigitBytes(static_cast<uint32_t>(value % 100000000));
    std::memcpy(p - 8, &bytes, 8);
    value /= 100000000;
  }
  if (end - p < count) {
    std::memcpy(p - 4, kDigitPairs + 2 * (value / 100), 2);
    std::memcpy(p - 2, kDigitPairs + 2 * (value % 100), 2);
  }
  return end - count;
}

}  // namespace vetsi
