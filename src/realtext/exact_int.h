// Unsigned integer helpers wider than 64 bits, for the exact integer fast
// paths of the conversions. Uses the compiler's 128-bit type where there is
// one and portable 32-bit halves elsewhere (32-bit targets).
#pragma once

#include <bit>
#include <cstdint>

namespace vetsi::bits128 {

struct U128 {
  uint64_t hi;
  uint64_t lo;
};

inline U128 Multiply(uint64_t a, uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#else
  const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
  const uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFu)};
#endif
}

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
