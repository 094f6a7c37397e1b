// A shortcut of the writer: the shown digits of a scientific text from one
// product by the table's factor 10^(17 - k), wherever every digit integer
// that the steps can reach from it shows the same digits.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "core.h"
#include "decimal_exponent.h"
#include "integer_powers.h"
#include "powers_of_ten.h"
#include "shown_digits.h"

namespace vetsi {

// The window of digit integers around the product's floor `estimate` that
// holds the steps' result: [estimate - kWindowBelow, that + kWindowWidth].
inline constexpr uint64_t kWindowBelow = 8, kWindowWidth = 16;
// The fewest digits of the window's low end (it lies above 9.8e16 - 9), and
// the fewest digits the shortcut needs not shown, for the carry to 10^L below.
inline constexpr int kLeastDigitsOfLow = 17, kLeastDigitsNotShown = 2;
// The most digits ShownByEstimate shows.
inline constexpr int kEstimatedShownMost = kLeastDigitsOfLow - kLeastDigitsNotShown;
static_assert(kEstimatedShownMost == 15 &&
              kWindowWidth < IntegerPowersOfTen[kLeastDigitsNotShown] / 2);

// The shown digits of a scientific text of a normal magnitude x from one
// product, instead of the steps, where they are certain: k =
// EstimateDecimalExponent(e) for x's binary exponent e, within the estimated
// range, and 2 to kEstimatedShownMost digits shown. False where the steps
// must decide. tools/check_bounds.py recomputes every number below with
// exact integers.
//
// The text is m * 10^(K - 17) rounded half up to the shown digits, m the
// steps' digit integer and K the sum of their passes' exponents: m lies in
// [10^17, 16 * 10^17] (the passes end in [1, 16)), so the text's digits and
// exponent are those of that value, however the passes split K. Let
// y = x * 10^(17 - k) and u = m * 10^(K - k).
//
// Where u lies. For e in [kLowestEstimatedBinary, kHighestEstimatedBinary],
// x / 10^k lies in (0.988, 20.3), so y in (9.8e16, 2.03e18). The first pass
// (|k| < 512: two table steps at most) and a second of one step by 10, which
// takes a result below 1 or at 16 and above into [1, 16) (K - k is -1, 0 or
// 1), and the product by 10^17, are at most six factors each within a
// relative 2^-64: |p * 10^(K - k) - y| < 0.67 for p before its rounding to an
// integer, and m within 1/2 of p gives |u - y| < 5.67.
//
// The estimate. The product S * C of the significands, shifted by the sum of
// their exponents, is within 2^-64 * y < 0.12 of y, and `estimate` is its
// floor: u lies in (estimate - 5.8, estimate + 6.8), inside the window.
//
// The digits. With j >= kLeastDigitsNotShown the digits of low not shown and
// h = 10^j / 2, the shown digits of a number of low's length are
// floor((v + h) / 10^j): `value` for low, and the same for every u in the
// window when low + kWindowWidth + h is below the next multiple of 10^j, as
// checked. A u of one digit more, where the window reaches 10^L (L low's
// length), shows "1" and zeros one place up; then low + h >= 10^L -
// kWindowWidth + h gives value = 10^(shown) too: the same text after the
// carry.
inline bool ShownByEstimate(core::Unpacked x, int32_t k, int shownDigits, ShownDigits& shown,
                            int& length) {
  assert(k >= kEstimatedLowest && k <= kEstimatedHighest && shownDigits >= 2 &&
         shownDigits <= kEstimatedShownMost && (x.significand >> 63) != 0);
  const Extended& power = DigitScalePowers[static_cast<size_t>(k - kEstimatedLowest)];
  const wide::U128 product = wide::Multiply(x.significand, power.Significand());
  // y = product * 2^(x.exponent + power's exponent - 2 * kBias - 126); y lies
  // in [2^56, 2^61) and the product in [2^126, 2^128), so the shift of its
  // high half is 1 to 7.
  const int shift = 2 * core::kBias + 62 - x.exponent - power.BiasedExponent();
  assert(shift >= 1 && shift <= 7);
  const uint64_t low = (product.hi >> shift) - kWindowBelow;
  length = kLeastDigitsOfLow + (low >= IntegerPowersOfTen[17] ? 1 : 0) +
           (low >= IntegerPowersOfTen[18] ? 1 : 0);
  const int j = length - shownDigits;
  const uint64_t unit = IntegerPowersOfTen[static_cast<size_t>(j)];
  const uint64_t value = DivideByPowerOfTen(low + unit / 2, j);
  if (low + unit / 2 + kWindowWidth >= (value + 1) * unit) return false;
  shown = RoundedToShown(value, shownDigits);
  return true;
}

}  // namespace vetsi
