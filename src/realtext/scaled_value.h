// A number's value from its scan: its digits as one whole number, scaled by
// its exponent and signed, with the rounding steps of the extended format.
#pragma once

#include <algorithm>
#include <cstdint>

#include "accumulator.h"
#include "scale_steps.h"
#include "scan_number.h"
#include "vetsi/extended.h"

namespace vetsi {

// A conversion's value, or `overflow` where the throwing calls raise
// EOverflow (the value is then not set).
template <typename T>
struct Outcome {
  T value;
  bool overflow;
};

// The scaled and signed value of a number's digits, without raising. The
// digits are finite and not subnormal, so the scaling raises only for a
// product beyond the range, and the operators, where they take over, raise
// nothing.
inline Outcome<Extended> ValueOf(const Accumulator& digits, int64_t exponent, bool negative) {
  if (digits.Overflowed()) return {Extended(), true};
  // Past the limit every exponent acts alike: clamped into 32 bits.
  const int32_t clamped =
      static_cast<int32_t>(std::clamp<int64_t>(exponent, -PowerOfTenLimit, PowerOfTenLimit));
  Extended value;
  const steps::Scaled scaled = steps::ScaleQuietly(digits.Value(), clamped, value);
  if (scaled == steps::Scaled::kOverflow) return {Extended(), true};
  if (scaled == steps::Scaled::kByOperators)
    value = steps::ScaleByOperators(digits.Value(), clamped);
  // The sign comes last, so "-0" and "-.e5" are negative zeros.
  return {negative ? -value : value, false};
}

// The digits of a number as one whole number.
template <typename Unit>
VETSI_INLINE Accumulator DigitsOf(const Scan<Unit>& scan) {
  return scan.manyDigits ? AccumulateDigits(scan.digits, scan.digitsEnd)
                         : Accumulator(scan.integer);
}

}  // namespace vetsi
