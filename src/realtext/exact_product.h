// A shortcut of the writer: the shown digits of a normal magnitude from the
// exact product x * 10^(17 - k), for the decimal exponents k where that
// factor is exact, wherever the steps' roundings cannot change them.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "core.h"
#include "decimal_exponent.h"
#include "decimal_steps.h"
#include "integer_powers.h"
#include "powers_of_ten.h"
#include "shown_digits.h"

namespace vetsi {

// The decimal exponents k for which ShownByExactProduct can stand in for the
// steps: 10^(17 - k) is 5^(17 - k), below 2^63, times a power of two.
inline constexpr int32_t kExactLowest = -10, kExactHighest = 17;
static_assert(17 - kExactLowest < static_cast<int32_t>(PowersOfFive.size()));

// floor(x * 10^(17 - k)), exact, for a normal x = S * 2^(e - 63) and k within
// the exact range, where DigitScalePowers holds 10^(17 - k) = C * 2^(c - 63)
// exactly: S * C, in [2^126, 2^128), shifted right by 126 - e - c, at least 64
// since the callers' k make x * 10^(17 - k) below 2^63. Its floor is the high
// half's, shifted by the rest: the low half adds less than one unit below the
// high half's last kept bit.
inline uint64_t ExactScaledFloor(core::Unpacked x, int32_t k) {
  assert(k >= kExactLowest && k <= kExactHighest && (x.significand >> 63) != 0);
  const Extended& power = DigitScalePowers[static_cast<size_t>(k - kEstimatedLowest)];
  const uint64_t high = wide::Multiply(x.significand, power.Significand()).hi;
  const int32_t shift = 2 * core::kBias + 62 - x.exponent - power.BiasedExponent();
  assert(shift >= 0);
  return shift < 64 ? high >> shift : 0;
}

// The steps' estimate overshoots log10 2 nowhere in the exact range: for
// every binary exponent e that estimates a k there, 10^k <= 2^e, so that a
// value of exponent e scaled by 10^-k is at least 1.
constexpr bool EstimateBelowLog2Of10Within(int32_t lowest, int32_t highest) {
  for (int32_t e = lowest; e <= highest; ++e) {
    const int32_t k = EstimateDecimalExponent(e);
    // 10^k <= 2^e, as 5^k <= 2^(e - k) or 2^(k - e) <= 5^-k.
    const bool below =
        k >= 0 ? (e - k < 63 && PowersOfFive[static_cast<size_t>(k)] <= (uint64_t{1} << (e - k)))
               : (k - e < 63 && (uint64_t{1} << (k - e)) <= PowersOfFive[static_cast<size_t>(-k)]);
    if (!below) return false;
  }
  return true;
}
static_assert(EstimateDecimalExponent(-33) == kExactLowest &&
              EstimateDecimalExponent(-34) < kExactLowest &&
              EstimateDecimalExponent(59) == kExactHighest &&
              EstimateDecimalExponent(60) > kExactHighest && EstimateBelowLog2Of10Within(-33, 59));

// The digit integers below this have at most one scaling pass and a scaled
// value below 16 (the proof below).
inline constexpr uint64_t kExactProductBelow = 16 * IntegerPowersOfTen[17] - 1;

// The shown digits of a normal magnitude x straight from the exact product
// y = x * 10^(17 - k), where they are certain, instead of the steps: k is
// the decimal exponent of a scaling of one pass (0: none), and
// `shownFor(length)` the count of digits shown for a digit string of that
// length. False where the steps must decide.
//
// The steps: q = x / 10^k rounded to 64 bits (one step by the exact table
// entry, or none for k = 0), p = q * 10^17 rounded to 64 bits, m = p rounded
// to an integer. Each 64-bit rounding is off by at most 2^-64 of its result,
// so |p - y| <= y (2^-63 + 2^-128) < 0.174 for y < 16 * 10^17, and m, within
// 0.674 of y, is Y = floor(y) or Y + 1 (tools/check_bounds.py checks both
// numbers). Y < kExactProductBelow keeps x / 10^k below 16 - 2^-61, so q < 16
// and no second pass follows; where a pass scales, q >= 1 since 10^k <= 2^e
// <= x (EstimateBelowLog2Of10Within). The shown digits are
// floor((m + 10^j / 2) / 10^j), j the digits not shown, the same for Y and
// Y + 1 unless Y + 1 + 10^j / 2 is a multiple of 10^j. The length of m is
// taken as Y's: only for Y + 1 = 10^18 could it be one more, and then both
// show "1" and zeros at the same place, as long as the shorter has j >= 1.
template <typename ShownFor>
bool ShownByExactProduct(core::Unpacked x, int32_t k, ShownFor shownFor, ShownDigits& shown,
                         int& length) {
  const uint64_t y = ExactScaledFloor(x, k);
  if (y >= kExactProductBelow) return false;
  length = DigitCount(y);
  const int shownDigits = shownFor(length);
  const int j = length - shownDigits;
  if (j < 1 || j > kLargestDivisorPower) return false;
  const uint64_t above = y + 1 + IntegerPowersOfTen[static_cast<size_t>(j)] / 2;
  const uint64_t value = DivideByPowerOfTen(above, j);
  if (value * IntegerPowersOfTen[static_cast<size_t>(j)] == above) return false;
  shown = RoundedToShown(value, shownDigits);
  return true;
}

}  // namespace vetsi
