// The steps of the power-of-ten scaling on integers: a 64-bit significand and
// a binary exponent, each product or quotient by a table entry rounded to 64
// bits exactly as the extended operation rounds it. Shared by reading (the
// scaling and the store into a double) and writing (ScaleToDecimal).
#pragma once

#include <cstdint>

#include "compiler.h"
#include "exact_int.h"
#include "powers_of_ten.h"

namespace vetsi::steps {

// A 64-bit significand rounded from an exact result, and how far its binary
// exponent lies from the operands' combined one.
struct Rounded {
  uint64_t significand;
  int32_t exponentOffset;
};

// a / d for significands with their top bits set, rounded to 64 bits as the
// extended division rounds (nearest, ties to even): the quotient is
// 2^exponentOffset * significand / 2^63 times a / d's own power of two.
// The 128-by-64-bit division uses d's precomputed reciprocal: two products and
// at most two corrections, several times faster than a divide instruction
// (Moller and Granlund, "Improved division by invariant integers").
VETSI_INLINE Rounded DivideSignificands(uint64_t a, uint64_t d, uint64_t reciprocal) {
  // a * 2^63 / d when a >= d, a * 2^64 / d otherwise: a quotient of 64 bits
  // with its top bit set. The corrections and the rounding go either way about
  // as often as not, so they are arithmetic rather than branches.
  const uint64_t notBelow = a >= d ? 1 : 0;
  const uint64_t hi = a >> notBelow;
  const uint64_t lo = (a << 63) & (0 - notBelow);
  const bits128::U128 product = bits128::Multiply(reciprocal, hi);
  const uint64_t q0 = product.lo + lo;
  uint64_t q = product.hi + hi + (q0 < lo ? 1 : 0) + 1;
  uint64_t r = lo - q * d;
  const uint64_t over = 0 - static_cast<uint64_t>(r > q0);
  q += over;  // minus one
  r += d & over;
  if (r >= d) [[unlikely]] {
    ++q;
    r -= d;
  }
  // The remainder against half the divisor decides the rounding.
  const uint64_t rest = d - r;
  const uint64_t up = static_cast<uint64_t>(r > rest) | (static_cast<uint64_t>(r == rest) & q);
  Rounded result{q + (up & 1), static_cast<int32_t>(notBelow) - 1};
  if (result.significand == 0) [[unlikely]] {  // rounded up to 2^64
    result.significand = uint64_t{1} << 63;
    ++result.exponentOffset;
  }
  return result;
}

// a * b for significands with their top bits set, rounded to 64 bits as the
// extended multiplication rounds; the exact product has 127 or 128 bits.
VETSI_INLINE Rounded MultiplySignificands(uint64_t a, uint64_t b) {
  const bits128::U128 p = bits128::Multiply(a, b);
  const uint64_t top = p.hi >> 63;
  const uint64_t kept = top != 0 ? p.hi : (p.hi << 1) | (p.lo >> 63);
  const uint64_t rest = p.lo << (1 - top);
  const uint64_t half = uint64_t{1} << 63;
  const uint64_t up =
      static_cast<uint64_t>(rest > half) | (static_cast<uint64_t>(rest == half) & kept);
  Rounded result{kept + (up & 1), static_cast<int32_t>(top)};
  if (result.significand == 0) [[unlikely]] {
    result.significand = half;
    ++result.exponentOffset;
  }
  return result;
}

// A positive normal value: significand (top bit set) times
// 2^(binaryExponent - 63).
struct Scaled {
  uint64_t significand;
  int32_t binaryExponent;
};

// x times 10^exponent for 0 < |exponent| < 5120, through the same table steps
// as ScaleByPowerOfTen (smallest factor first, dividing for a negative
// exponent). The binary exponent is not bounded here: multiplying only grows
// and dividing only shrinks the value, so a result within the normal range of
// the extended format means no step left it, and such a result is exact to
// the bit; the caller checks the range.
VETSI_INLINE Scaled ScaleSteps(Scaled x, int32_t exponent) {
  const bool divide = exponent < 0;
  const uint32_t m = static_cast<uint32_t>(divide ? -exponent : exponent);
  const auto step = [&](const Extended& power, uint64_t reciprocal) {
    const int32_t powerExponent = power.BiasedExponent() - 16383;
    Rounded r;
    if (divide) {
      r = DivideSignificands(x.significand, power.Significand(), reciprocal);
      x.binaryExponent += r.exponentOffset - powerExponent;
    } else {
      r = MultiplySignificands(x.significand, power.Significand());
      x.binaryExponent += r.exponentOffset + powerExponent;
    }
    x.significand = r.significand;
  };
  if (m % 32 != 0) step(PowersOfTen1[m % 32], PowersOfTen1Reciprocal[m % 32]);
  if ((m / 32) % 16 != 0)
    step(PowersOfTen32[(m / 32) % 16], PowersOfTen32Reciprocal[(m / 32) % 16]);
  if (m / 512 != 0) step(PowersOfTen512[m / 512], PowersOfTen512Reciprocal[m / 512]);
  return x;
}

}  // namespace vetsi::steps
