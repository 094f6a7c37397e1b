// The power-of-ten scaling that reading and writing share (scale.cpp), and
// its steps on unpacked values: each product or quotient by a table entry
// rounded to 64 bits by the arithmetic core, as the extended operation rounds
// it, with the exponent left unbounded. Used by reading (the scaling and the
// store into a double) and writing (ScaleToDecimal).
#pragma once

#include <cassert>
#include <cstdint>

#include "core.h"
#include "powers_of_ten.h"

namespace vetsi {

// Beyond this magnitude of decimal exponent ScaleByPowerOfTen no longer
// multiplies or divides: 10^5120 is past the extended range already.
inline constexpr int32_t PowerOfTenLimit = 5120;

// `value` times 10^exponent, with at most three rounded multiplications (or,
// for a negative exponent, divisions) by powers of ten taken from three tables,
// smallest factor first. An exponent of PowerOfTenLimit or more gives an
// infinity of the value's sign (a zero or a NaN is returned unchanged); one of
// -PowerOfTenLimit or less gives a zero of the value's sign. Raises EOverflow
// when a product lies beyond the extended range. Allocates nothing.
Extended ScaleByPowerOfTen(Extended value, int32_t exponent);

namespace steps {

// The table steps of a scaling by 10^m, 0 < m < PowerOfTenLimit, smallest
// factor first: step(entry, its reciprocal) for each of the three tables whose
// digit of m (base 32, then 16, then the rest) is not zero.
template <class Step>
VETSI_INLINE void ForEachTableStep(uint32_t m, Step step) {
  if (m % 32 != 0) step(PowersOfTen1[m % 32], PowersOfTen1Reciprocal[m % 32]);
  if ((m / 32) % 16 != 0) {
    step(PowersOfTen32[(m / 32) % 16], PowersOfTen32Reciprocal[(m / 32) % 16]);
  }
  if (m / 512 != 0) step(PowersOfTen512[m / 512], PowersOfTen512Reciprocal[m / 512]);
}

// x times 10^exponent for 0 < |exponent| < PowerOfTenLimit, through the same
// table steps as ScaleByPowerOfTen (smallest factor first, dividing for a
// negative exponent, by the entry itself and never by a reciprocal value,
// which would round differently). The exponent of the result is not bounded
// here: multiplying only grows and dividing only shrinks the value, so a
// result within the normal range of the extended format means no step left
// it, and such a result is exact to the bit; the caller checks the range.
VETSI_INLINE core::Unpacked ScaleSteps(core::Unpacked x, int32_t exponent) {
  assert(exponent != 0 && exponent > -PowerOfTenLimit && exponent < PowerOfTenLimit);
  const bool divide = exponent < 0;
  const uint32_t m = static_cast<uint32_t>(divide ? -exponent : exponent);
  ForEachTableStep(m, [&](const Extended& power, uint64_t reciprocal) {
    const core::Unpacked p = core::UnpackNormal(power);
    x = divide ? core::DivideRounded(x, p, reciprocal)
               : core::RoundSignificand(core::Multiply(x, p));
  });
  return x;
}

// The scaling by the extended operators, for what the steps on unpacked values
// leave: subnormal operands or results, overflow, NaNs and infinities. Out of
// line: the values that need it are rare.
VETSI_NOINLINE Extended ScaleByOperators(Extended value, int32_t exponent);

// How far the steps on unpacked values take a scaling.
enum class Scaled : uint8_t {
  kDone,         // the result is set
  kOverflow,     // a product leaves the extended range: the scaling raises EOverflow
  kByOperators,  // subnormal operands or results: ScaleByOperators decides
};

// ScaleByPowerOfTen as far as it can be decided without the operators, and
// without raising.
VETSI_INLINE Scaled ScaleQuietly(Extended value, int32_t exponent, Extended& result) {
  result = value;
  if (exponent == 0) return Scaled::kDone;
  if (exponent >= PowerOfTenLimit) {
    if (!value.IsZero() && !value.IsNaN()) result = core::Infinity(value.SignBit());
    return Scaled::kDone;
  }
  if (exponent <= -PowerOfTenLimit) {
    if (!value.IsNaN()) result = core::Zero(value.SignBit());
    return Scaled::kDone;
  }
  if (!core::IsNormal(value)) return Scaled::kByOperators;
  // Normal values whose result stays normal take the steps on unpacked
  // values, which round exactly as the operators do. A product only grows, so
  // one beyond the range left it at some step, where the operators raise.
  const core::Unpacked x = ScaleSteps(core::UnpackNormal(value), exponent);
  if (core::InNormalRange(x.exponent)) {
    result = core::Pack(value.SignBit(), x);
    return Scaled::kDone;
  }
  return exponent > 0 ? Scaled::kOverflow : Scaled::kByOperators;
}

// ScaleByPowerOfTen, inline for the conversions.
VETSI_INLINE Extended Scale(Extended value, int32_t exponent) {
  Extended result;
  const Scaled scaled = ScaleQuietly(value, exponent, result);
  if (VETSI_LIKELY(scaled == Scaled::kDone)) return result;
  if (scaled == Scaled::kOverflow) core::RaiseOverflow();
  return ScaleByOperators(value, exponent);
}

}  // namespace steps

}  // namespace vetsi
