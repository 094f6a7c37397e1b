// The writer's estimate of a decimal exponent from a binary one, which decides
// how many scaling steps a value goes through, and so its last digits; and the
// range of estimates for which the tables hold a factor 10^(17 - k).
#pragma once

#include <cassert>
#include <cstdint>

namespace vetsi {

// e times 19728/65536 (just below log10 2), floored by the arithmetic shift.
// This factor, not log10 2, is what the scaling follows, so it is part of the
// results. tools/gen_powers_of_ten.py writes the same estimate, and
// tools/check_bounds.py checks that the two agree.
inline constexpr int32_t kEstimateFactor = 19728;
inline constexpr int kEstimateShift = 16;

// For -16383 <= e <= 16384, the exponents of the format, where the product
// fits in 32 bits.
constexpr int32_t EstimateDecimalExponent(int32_t e) {
  assert(e >= -16383 && e <= 16384);
  return (e * kEstimateFactor) >> kEstimateShift;
}

// The estimates k for which DigitScalePowers (powers_of_ten.inc) holds the
// factor 10^(17 - k): those of the binary exponents -1076 to 1023. The doubles'
// exponents, -1074 (the least subnormal) to 1023, are among them; -1075 and
// -1076 estimate the same lowest k, so a value of such an exponent, which an
// extended can have, takes the same factor, and the proofs that use the table
// hold for the whole range.
inline constexpr int32_t kLowestEstimatedBinary = -1076, kHighestEstimatedBinary = 1023;
inline constexpr int32_t kEstimatedLowest = -324, kEstimatedHighest = 307;
static_assert(EstimateDecimalExponent(kLowestEstimatedBinary) == kEstimatedLowest &&
              EstimateDecimalExponent(-1074) == kEstimatedLowest &&
              EstimateDecimalExponent(kLowestEstimatedBinary - 1) < kEstimatedLowest &&
              EstimateDecimalExponent(kHighestEstimatedBinary) == kEstimatedHighest &&
              EstimateDecimalExponent(kHighestEstimatedBinary + 1) > kEstimatedHighest);

}  // namespace vetsi
