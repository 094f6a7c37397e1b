// vetsi::Extended, the x87 80-bit extended format in software: its encoding,
// the stores into and loads from float and double, and its arithmetic, each
// result rounded exactly as the unit rounds it. The results are the same bits
// on every CPU, compiler and flag set: nothing here uses the processor's
// floating-point unit. The faults are the library's errors (vetsi/errors.h).
#pragma once

#include <cstdint>

#include "vetsi/errors.h"
#include "vetsi/export.h"
#include "vetsi/version.h"

namespace vetsi {

// An 80-bit extended value: sign, 15-bit biased exponent (bias 16383) and a
// 64-bit significand with an explicit integer bit.
//
// FromBits takes any bit pattern. The operations never produce these, and
// meet them as the x87 unit does: unnormals and pseudo-zeros (exponent 1 to
// 32766, integer bit clear), pseudo-infinities and pseudo-NaNs (exponent
// 32767, integer bit clear) are unsupported, and every operation on one raises
// EInvalidOp; pseudo-denormals (exponent 0, integer bit set) stand for their
// value, 2^-16382 times the significand read as 1.xxx.
//
// NaN operands (the program never computes with one) behave as on the unit
// with the invalid-operation fault live: a signalling NaN raises EInvalidOp in
// every operation; otherwise a quiet NaN operand is the result (of two, the
// one with the larger significand, the positive one on a tie), whatever the
// other operand (a quiet NaN divided by zero is that NaN). A comparison raises
// EInvalidOp for any NaN.
//
// Every member and operator that returns a value is [[nodiscard]]; a call
// made only for the fault it may raise says so with (void).
class VETSI_REALTEXT_API Extended {
 public:
  constexpr Extended() = default;  // +0

  // The value of an encoding: the 16-bit word of sign and exponent and the
  // significand, as the ten bytes of a stored value hold them (the
  // significand first, little-endian). SignExponent and Significand give
  // them back.
  [[nodiscard]] static constexpr Extended FromBits(uint16_t signExponent, uint64_t significand) {
    return Extended(signExponent, significand);
  }
  [[nodiscard]] constexpr uint16_t SignExponent() const { return signExponent_; }
  [[nodiscard]] constexpr uint64_t Significand() const { return significand_; }

  // The fields and kinds of the encoding; a NaN is any significand other
  // than the integer bit alone under the all-ones exponent.
  [[nodiscard]] constexpr bool SignBit() const { return (signExponent_ & 0x8000) != 0; }
  [[nodiscard]] constexpr int BiasedExponent() const { return signExponent_ & 0x7FFF; }
  [[nodiscard]] constexpr bool IsZero() const { return BiasedExponent() == 0 && significand_ == 0; }
  [[nodiscard]] constexpr bool IsInfinity() const {
    return BiasedExponent() == 0x7FFF && significand_ == 0x8000000000000000u;
  }
  [[nodiscard]] constexpr bool IsNaN() const { return BiasedExponent() == 0x7FFF && !IsInfinity(); }
  // An encoding the unit does not compute with: an unnormal or pseudo-zero,
  // or a pseudo-infinity or pseudo-NaN (which IsNaN counts as NaNs).
  [[nodiscard]] constexpr bool IsUnsupported() const {
    return BiasedExponent() != 0 && (significand_ >> 63) == 0;
  }

  // Exact widening; never faults. Negative zero, infinities and NaNs keep their
  // sign and kind, and a signalling NaN stays signalling (the unit's load would
  // quiet it and flag an invalid operation).
  [[nodiscard]] static Extended FromDouble(double value);
  [[nodiscard]] static Extended FromSingle(float value);

  // The store into a double: nearest-even to 53 bits, the subnormal grid below
  // 2^-1022, infinities pass. Raises EOverflow for magnitudes from
  // 2^1024 - 2^970 up (those below round down to the largest double). A quiet
  // NaN keeps the top 52 bits of its fraction; a signalling one, and an
  // unsupported encoding, raise EInvalidOp.
  [[nodiscard]] double ToDouble() const;
  // The store into a float, by the same rules: nearest-even to 24 bits, the
  // subnormal grid below 2^-126, EOverflow from 2^128 - 2^103 up, a quiet
  // NaN keeps the top 23 bits of its fraction.
  [[nodiscard]] float ToSingle() const;

  [[nodiscard]] constexpr Extended operator-() const {
    return Extended(static_cast<uint16_t>(signExponent_ ^ 0x8000), significand_);
  }

  // Rounds to an integral value, nearest with ties to even; the sign stays
  // (-0.4 gives -0), infinities pass.
  [[nodiscard]] Extended RoundToInteger() const;

 private:
  constexpr Extended(uint16_t signExponent, uint64_t significand)
      : significand_(significand), signExponent_(signExponent) {}

  uint64_t significand_ = 0;
  uint16_t signExponent_ = 0;
};

// Each operation rounds its exact result once to a 64-bit significand, nearest
// with ties to even; results below the normal range land on the 2^-16445 grid
// without a fault; a result beyond the largest finite value raises EOverflow.
[[nodiscard]] VETSI_REALTEXT_API Extended operator*(Extended a, Extended b);
// Division raises EZeroDivide for x / 0 with x != 0.
[[nodiscard]] VETSI_REALTEXT_API Extended operator/(Extended a, Extended b);
[[nodiscard]] VETSI_REALTEXT_API Extended operator+(Extended a, Extended b);
[[nodiscard]] VETSI_REALTEXT_API Extended operator-(Extended a, Extended b);

// Comparisons as the x87 compare: -0 equals +0; a NaN operand, or an
// unsupported one, raises EInvalidOp.
[[nodiscard]] VETSI_REALTEXT_API bool operator==(Extended a, Extended b);
[[nodiscard]] VETSI_REALTEXT_API bool operator<(Extended a, Extended b);
#if !defined(__cpp_impl_three_way_comparison) || __cpp_impl_three_way_comparison < 201907L
// (C++20 writes a != b as !(a == b) itself.)
[[nodiscard]] inline bool operator!=(Extended a, Extended b) { return !(a == b); }
#endif
[[nodiscard]] inline bool operator>(Extended a, Extended b) { return b < a; }
[[nodiscard]] inline bool operator<=(Extended a, Extended b) { return !(b < a); }
[[nodiscard]] inline bool operator>=(Extended a, Extended b) { return !(a < b); }

}  // namespace vetsi
