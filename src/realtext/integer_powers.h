// The powers of ten and five that fit in 64 bits, and the division of an
// integer by a power of ten as one product. The extended powers of ten, which
// scale values, are in powers_of_ten.h.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "wide_int.h"

namespace vetsi {

// 10^0 to 10^19, all the powers of ten that fit in 64 bits.
inline constexpr std::array<uint64_t, 20> IntegerPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  powers[0] = 1;
  for (size_t j = 1; j < powers.size(); ++j) powers[j] = powers[j - 1] * 10;
  return powers;
}();

// 5^0 to 5^27, all that fit in 63 bits.
inline constexpr std::array<uint64_t, 28> PowersOfFive = [] {
  std::array<uint64_t, 28> powers{};
  powers[0] = 1;
  for (size_t j = 1; j < powers.size(); ++j) powers[j] = powers[j - 1] * 5;
  return powers;
}();
static_assert(PowersOfFive[27] < (uint64_t{1} << 63));

// floor(n / 10^j) as a product: M = ceil(2^(64 + l) / 10^j) with
// 2^l < 10^j < 2^(l + 1), then the high half of n * M shifted right by l.
// With M * 10^j = 2^(64 + l) + r, 0 <= r < 10^j, the product is
// n / 10^j + n * r / (10^j * 2^(64 + l)), and the second term is below
// n / (10^j * 2^63): below 1 / 10^j for n < 2^63, too little to pass the next
// integer, since n / 10^j is at least 1 / 10^j below it. M < 2^64 because
// 10^j >= 2^l + 1 and l >= 3. (tools/check_bounds.py recomputes each M and
// checks r < 2^(l + 1).)
struct PowerOfTenDivisor {
  uint64_t multiplier;
  int shift;
};
constexpr PowerOfTenDivisor MakeDivisor(uint64_t divisor) {
  int shift = 0;
  while ((divisor >> (shift + 1)) != 0) ++shift;
  // Long division of 2^(64 + shift) by the divisor, bit by bit; the divisor
  // is below 2^60, so twice a remainder still fits.
  uint64_t quotient = 0, remainder = 1;
  for (int bit = 64 + shift - 1; bit >= 0; --bit) {
    remainder *= 2;
    const bool one = remainder >= divisor;
    if (one) remainder -= divisor;
    if (bit < 64 && one) quotient |= uint64_t{1} << bit;
  }
  return {quotient + (remainder != 0 ? 1 : 0), shift};
}
inline constexpr int kLargestDivisorPower = 18;
inline constexpr auto kPowerOfTenDivisors = [] {
  std::array<PowerOfTenDivisor, kLargestDivisorPower + 1> divisors{};
  for (size_t j = 1; j < divisors.size(); ++j) divisors[j] = MakeDivisor(IntegerPowersOfTen[j]);
  return divisors;
}();
static_assert(kPowerOfTenDivisors[1].multiplier == 0xCCCCCCCCCCCCCCCDu &&
              kPowerOfTenDivisors[1].shift == 3);

inline uint64_t DivideByPowerOfTen(uint64_t n, int j) {
  assert(j >= 1 && j <= kLargestDivisorPower && n < (uint64_t{1} << 63));
  const PowerOfTenDivisor& d = kPowerOfTenDivisors[static_cast<size_t>(j)];
  return wide::Multiply(n, d.multiplier).hi >> d.shift;
}

}  // namespace vetsi
