// A shortcut of the reading into a double: the last division of a scaling
// and the store into the double decided together from one estimated quotient,
// wherever the estimate proves the result.
#pragma once

#include <cassert>
#include <cstdint>

#include "accumulator.h"
#include "core.h"
#include "powers_of_ten.h"
#include "wide_int.h"

namespace vetsi {

// The bits of a 64-bit significand that the store into a double drops, and
// the values L of them that QuotientToDouble leaves to the steps:
// kOpenLow to kOpenLow + kOpenCount - 1, the three next to the midpoint.
inline constexpr int kDroppedBits = 64 - 53;
inline constexpr uint64_t kDroppedMask = (uint64_t{1} << kDroppedBits) - 1;
inline constexpr uint64_t kOpenLow = (uint64_t{1} << (kDroppedBits - 1)) - 2;
inline constexpr uint64_t kOpenCount = 3;
static_assert(kOpenLow == 0x3FE && kDroppedMask == 0x7FF);

// The last division step of a scaling, x / d for a table entry d, and the
// store into a double: the quotient Q rounded to 64 bits, then to 53, decided
// from an estimate of Q where the estimate proves it; false where it does not
// (about one quotient in 700) or the double would not be normal, and the steps
// decide.
//
// With the dividend U = (hi:lo) (AlignDividend: hi < d, lo = 0 or 2^63) and
// d * (2^64 + reciprocal) = 2^128 - 1 - r (0 <= r < d), the estimate is
// q = floor((hi * (2^64 + reciprocal) + lo) / 2^64), and
//   U / d - (hi * (2^64 + reciprocal) + lo) / 2^64
//     = lo * (2^64 - d) / (d * 2^64) + hi * (1 + r) / (d * 2^64),
// where the first term is at most lo / 2^64 <= 1/2 (d >= 2^63) and the second
// below 1 (hi < d, 1 + r <= d). So Q = U / d lies in [q, q + 2.5), and its
// 64-bit rounding, never a tie (DivideRounded), is q, q + 1 or q + 2. With L
// the dropped bits of q, all three round to the same double as q rounded half
// up wherever L is not open: tools/check_bounds.py tries every L, each of the
// three and both parities of the kept bits. (q >= 2^63 - 2: its top bit may be
// clear only where L = 0x7FE or 0x7FF, which round up to 2^52 in the kept
// bits, the value 2^63 that Q rounds to.) A quotient only shrinks, and x is at
// most 2^64, so the double never overflows.
VETSI_INLINE bool QuotientToDouble(core::Unpacked x, const Extended& power, uint64_t reciprocal,
                                   bool negative, double& out) {
  const core::Dividend u = core::AlignDividend(x, core::UnpackNormal(power));
  const uint64_t q = wide::EstimateQuotient(u.hi, u.lo, reciprocal);
  assert(wide::Divide(u.hi, u.lo, power.Significand()).quotient - q <= 2);
  const int32_t doubleExponent = core::DoubleExponent(u.exponent);
  if (VETSI_UNLIKELY(((q - kOpenLow) & kDroppedMask) < kOpenCount || doubleExponent < 1)) {
    return false;
  }
  assert(doubleExponent < core::kDoubleMaxFinite);
  // The top dropped bit of q is the rounding: L above the open ones up, L
  // below them down.
  const uint64_t rounded = ((q >> (kDroppedBits - 1)) + 1) >> 1;
  out = core::SignedDouble(negative, (static_cast<uint64_t>(doubleExponent - 1) << 52) + rounded);
  return true;
}

// n / 10^m stored as a double for 0 < m < 512, as far as QuotientToDouble
// decides it: the steps by 10^(m % 32) and 10^(m - m % 32), the last one
// with the store.
VETSI_INLINE bool DividedToDouble(uint64_t n, uint32_t m, bool negative, double& out) {
  assert(n != 0 && m >= 1 && m < 512);
  core::Unpacked x = UnpackInteger(n);
  const uint32_t low = m % 32, high = m / 32;
  if (high == 0)
    return QuotientToDouble(x, PowersOfTen1[low], PowersOfTen1Reciprocal[low], negative, out);
  if (low != 0) {
    x = core::DivideRounded(x, core::UnpackNormal(PowersOfTen1[low]), PowersOfTen1Reciprocal[low]);
  }
  return QuotientToDouble(x, PowersOfTen32[high], PowersOfTen32Reciprocal[high], negative, out);
}

}  // namespace vetsi
