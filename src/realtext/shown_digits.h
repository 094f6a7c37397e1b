// The digits a text shows: the digit integer rounded half up to the count the
// layout asks for, or extended with zeros to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "integer_powers.h"

namespace vetsi {

// `value` written with `count` digits (leading zeros kept), then `zeros`
// digits "0".
struct ShownDigits {
  uint64_t value;
  int count;
  int zeros;
};

// `value`, a rounding to `shown` digits, with its count: one digit more where
// the rounding carried up to 10^shown.
inline ShownDigits RoundedToShown(uint64_t value, int shown) {
  return {value, shown + (value == IntegerPowersOfTen[static_cast<size_t>(shown)] ? 1 : 0), 0};
}

// The digit string of m (its `length` digits) rounded half up to `shown`
// digits, or extended with zeros to them. Rounding the string half up is
// rounding m to a multiple of 10^j half up, j the digits not shown: the first
// of them is 5 or more exactly when the rest of m is at least 5 * 10^(j - 1).
// A carry out of the first digit gives 10^shown: one digit more.
inline ShownDigits RoundShown(uint64_t m, int length, int shown) {
  if (shown >= length) return {m, length, shown - length};
  const int j = length - shown;
  const uint64_t value = DivideByPowerOfTen(m + IntegerPowersOfTen[static_cast<size_t>(j)] / 2, j);
  return RoundedToShown(value, shown);
}

}  // namespace vetsi
