// vetsi's conversion core: the x87 80-bit extended format in software, and
// reading and writing real-number text with that format's exact step-by-step
// arithmetic. The results are the same bytes on every CPU, compiler and flag
// set: nothing here uses the processor's floating-point unit for the steps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vetsi/errors.h"

namespace vetsi {

// The floating-point mode the arithmetic implements: 64-bit precision, round to
// nearest with ties to even; invalid operation, division by zero and overflow
// are live faults (they raise EInvalidOp, EZeroDivide, EOverflow); denormal
// operand, underflow and inexact result never fault.
inline constexpr uint16_t FpuControlWord = 0x1332;

// An 80-bit extended value: sign, 15-bit biased exponent (bias 16383) and a
// 64-bit significand with an explicit integer bit.
class Extended {
 public:
  constexpr Extended() = default;  // +0

  static constexpr Extended FromBits(uint16_t signExponent, uint64_t significand) {
    return Extended(signExponent, significand);
  }
  constexpr uint16_t SignExponent() const { return signExponent_; }
  constexpr uint64_t Significand() const { return significand_; }

  constexpr bool SignBit() const { return (signExponent_ & 0x8000) != 0; }
  constexpr int BiasedExponent() const { return signExponent_ & 0x7FFF; }
  constexpr bool IsZero() const { return BiasedExponent() == 0 && significand_ == 0; }
  constexpr bool IsInfinity() const {
    return BiasedExponent() == 0x7FFF && significand_ == 0x8000000000000000u;
  }
  constexpr bool IsNaN() const { return BiasedExponent() == 0x7FFF && !IsInfinity(); }

  // Exact widening; never faults. Negative zero, infinities and NaNs keep their
  // sign and kind, and a signalling NaN stays signalling.
  static Extended FromDouble(double value);

  // The store into a double: nearest-even to 53 bits, the subnormal grid below
  // 2^-1022, infinities pass. Raises EOverflow for magnitudes from
  // 2^1024 - 2^970 up.
  double ToDouble() const;

  // Each operation rounds its exact result once to a 64-bit significand, nearest
  // with ties to even; results below the normal range land on the 2^-16445 grid
  // without a fault; a result beyond the largest finite value raises EOverflow.
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);  // EZeroDivide for x/0, x != 0
  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  constexpr Extended operator-() const {
    return Extended(static_cast<uint16_t>(signExponent_ ^ 0x8000), significand_);
  }

  // Rounds to an integral value, nearest with ties to even.
  Extended RoundToInteger() const;

  // Comparisons as the x87 compare: -0 equals +0; a NaN operand raises
  // EInvalidOp.
  friend bool operator==(Extended a, Extended b);
  friend bool operator<(Extended a, Extended b);
  friend bool operator>(Extended a, Extended b) { return b < a; }
  friend bool operator<=(Extended a, Extended b) { return !(b < a); }
  friend bool operator>=(Extended a, Extended b) { return !(a < b); }

 private:
  constexpr Extended(uint16_t signExponent, uint64_t significand)
      : significand_(significand), signExponent_(signExponent) {}

  uint64_t significand_ = 0;
  uint16_t signExponent_ = 0;
};

}  // namespace vetsi
