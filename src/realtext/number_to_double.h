// A number's double, as the reading and the store into a double make it:
// on the digits' integer where they fit in 64 bits, else from the extended
// value.
#pragma once

#include <cstdint>

#include "accumulator.h"
#include "core.h"
#include "quotient_to_double.h"
#include "scale_steps.h"
#include "scaled_value.h"
#include "scan_number.h"

namespace vetsi {

// How far the integer path takes a number to its double.
enum class Stored : uint8_t { kDone, kOverflow, kGeneral };

// The double that a number's value is stored as, computed on the integers
// when the digits fit in 64 bits: the table steps, then the store's rounding
// to 53 bits. A value at 2^1024 or beyond overflows, in the scaling or in the
// store. The general path takes over where the extended value would be
// subnormal, the double would be, or the exponent is past the tables.
VETSI_INLINE Stored IntegerScaledToDouble(uint64_t n, int64_t exponent, bool negative,
                                          double& out) {
  if (n == 0) {
    out = negative ? -0.0 : 0.0;
    return Stored::kDone;
  }
  if (exponent < 0 && exponent > -512 &&
      DividedToDouble(n, static_cast<uint32_t>(-exponent), negative, out)) {
    return Stored::kDone;
  }
  if (exponent >= PowerOfTenLimit || exponent <= -PowerOfTenLimit) return Stored::kGeneral;
  core::Unpacked x = UnpackInteger(n);
  if (exponent != 0) x = steps::ScaleSteps(x, static_cast<int32_t>(exponent));
  // Within the double's normal range the extended value is normal too, so
  // it is the value that the store rounds. The steps only grow a product, and
  // only shrink a quotient, so a result at 2^1024 or beyond either left the
  // extended range at some step or is a value that the store cannot take:
  // both overflow.
  const int32_t doubleExponent = core::DoubleExponent(x.exponent);
  if (VETSI_UNLIKELY(static_cast<uint32_t>(doubleExponent - 1) >= core::kDoubleMaxFinite)) {
    return doubleExponent > 0 ? Stored::kOverflow : Stored::kGeneral;
  }
  const uint64_t bits = core::RoundedDoubleBits(doubleExponent, x.significand);
  if (core::DoubleOverflows(bits)) return Stored::kOverflow;
  out = core::SignedDouble(negative, bits);
  return Stored::kDone;
}

// What the integer path leaves: more digits, results outside the normal
// double range; the digits are accumulated again from their span. Out of
// line, with its arguments in registers: the usual number's path keeps the
// scan out of memory.
template <typename Unit>
VETSI_NOINLINE Outcome<double> OtherToDouble(const Unit* digits, const Unit* digitsEnd,
                                             int64_t exponent, bool negative) {
  const Outcome<Extended> value = ValueOf(AccumulateDigits(digits, digitsEnd), exponent, negative);
  if (value.overflow) return {0, true};
  const core::StoredDouble stored = core::StoreDouble(value.value);
  return {stored.value, stored.overflow};
}

// The double of a number's value, as the reading and the store make it,
// without raising.
template <typename Unit>
VETSI_INLINE Outcome<double> NumberToDouble(const Scan<Unit>& scan) {
  if (!scan.manyDigits) {
    double value;
    const Stored stored = IntegerScaledToDouble(scan.integer, scan.exponent, scan.negative, value);
    if (VETSI_LIKELY(stored == Stored::kDone)) return {value, false};
    if (stored == Stored::kOverflow) return {0, true};
  }
  return OtherToDouble(scan.digits, scan.digitsEnd, scan.exponent, scan.negative);
}

}  // namespace vetsi
