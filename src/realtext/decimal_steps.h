// The steps of the conversions that the library keeps to itself: the scaling
// by a power of ten that both directions share, and the writer's scaling to
// one decimal digit and its digit string. Tests hold each step on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "vetsi/extended.h"

namespace vetsi {

// 10^0 to 10^19, all the powers of ten that fit in 64 bits.
inline constexpr std::array<uint64_t, 20> IntegerPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  powers[0] = 1;
  for (size_t j = 1; j < powers.size(); ++j) powers[j] = powers[j - 1] * 10;
  return powers;
}();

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

// A non-negative magnitude brought into [1, 16) by a power of ten: `scaled`
// times 10^`exponent` approximates the magnitude (zero gives 0 and 0).
struct DecimalScale {
  int32_t exponent = 0;
  Extended scaled;
};
DecimalScale ScaleToDecimal(Extended magnitude);

// The decimal digits of a scaled value v (0 <= v < 16): v times 10^17, rounded
// to extended precision and then to an integer. When that integer reaches
// 10^18 the string starts with a "1" (`leadingOne`) followed by the 18 digits
// of the rest; otherwise it is the 18 digits of the integer, leading zeros kept.
struct DigitString {
  char digits[19];
  int count = 18;  // 18, or 19 with the leading "1"
  bool leadingOne = false;
};
DigitString MakeDigits(Extended scaled);

}  // namespace vetsi
