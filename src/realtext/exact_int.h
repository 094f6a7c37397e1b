// Unsigned integer helpers wider than 64 bits, for the exact integer fast
// paths of the conversions: the bit length of a product and its rounding
// shift, on top of the extended arithmetic's 128-bit helpers.
#pragma once

#include <bit>
#include <cstdint>

#include "extended/wide_int.h"

namespace vetsi::bits128 {

// The product and its pair of words are the extended arithmetic's own.
using wide::Multiply;
using wide::U128;

// Count of significant bits (0 for 0).
inline int BitLength(U128 x) {
  return x.hi != 0 ? 128 - std::countl_zero(x.hi) : 64 - std::countl_zero(x.lo);
}

// x >> shift for 0 < shift < 128, with what was shifted out compared against
// half of the last kept bit: -1 below half, 0 exactly half, +1 above.
struct Shifted {
  U128 value;
  int restVsHalf;
};

inline Shifted ShiftRightWithRest(U128 x, int shift) {
  U128 kept, rest;
  if (shift < 64) {
    kept = {x.hi >> shift, (x.lo >> shift) | (x.hi << (64 - shift))};
    rest = {0, x.lo & ((uint64_t{1} << shift) - 1)};
  } else if (shift == 64) {
    kept = {0, x.hi};
    rest = {0, x.lo};
  } else {
    kept = {0, x.hi >> (shift - 64)};
    rest = {x.hi & ((uint64_t{1} << (shift - 64)) - 1), x.lo};
  }
  const int halfBit = shift - 1;
  const U128 half =
      halfBit < 64 ? U128{0, uint64_t{1} << halfBit} : U128{uint64_t{1} << (halfBit - 64), 0};
  int cmp = 0;
  if (rest.hi != half.hi) {
    cmp = rest.hi < half.hi ? -1 : 1;
  } else if (rest.lo != half.lo) {
    cmp = rest.lo < half.lo ? -1 : 1;
  }
  return {kept, cmp};
}

// Rounds a shifted value to nearest with ties to even (adds one to `kept`).
inline bool RoundsUp(uint64_t kept, int restVsHalf) {
  return restVsHalf > 0 || (restVsHalf == 0 && (kept & 1) != 0);
}

}  // namespace vetsi::bits128
