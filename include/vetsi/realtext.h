// vetsi's conversion core: the x87 80-bit extended format in software, and
// reading and writing real-number text with that format's exact step-by-step
// arithmetic. The results are the same bytes on every CPU, compiler and flag
// set: nothing here uses the processor's floating-point unit for the steps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vetsi/errors.h"
#include "vetsi/export.h"

namespace vetsi {

// The floating-point mode the arithmetic implements: 64-bit precision, round to
// nearest with ties to even; invalid operation, division by zero and overflow
// are live faults (they raise EInvalidOp, EZeroDivide, EOverflow); denormal
// operand, underflow and inexact result never fault.
inline constexpr uint16_t FpuControlWord = 0x1332;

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
class VETSI_REALTEXT_API Extended {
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
  // sign and kind, and a signalling NaN stays signalling (the unit's load would
  // quiet it and flag an invalid operation).
  static Extended FromDouble(double value);

  // The store into a double: nearest-even to 53 bits, the subnormal grid below
  // 2^-1022, infinities pass. Raises EOverflow for magnitudes from
  // 2^1024 - 2^970 up (those below round down to the largest double). A quiet
  // NaN keeps the top 52 bits of its fraction; a signalling one raises
  // EInvalidOp.
  double ToDouble() const;

  // Each operation rounds its exact result once to a 64-bit significand, nearest
  // with ties to even; results below the normal range land on the 2^-16445 grid
  // without a fault; a result beyond the largest finite value raises EOverflow.
  friend VETSI_REALTEXT_API Extended operator*(Extended a, Extended b);
  // Division raises EZeroDivide for x / 0 with x != 0.
  friend VETSI_REALTEXT_API Extended operator/(Extended a, Extended b);
  friend VETSI_REALTEXT_API Extended operator+(Extended a, Extended b);
  friend VETSI_REALTEXT_API Extended operator-(Extended a, Extended b);
  constexpr Extended operator-() const {
    return Extended(static_cast<uint16_t>(signExponent_ ^ 0x8000), significand_);
  }

  // Rounds to an integral value, nearest with ties to even; the sign stays
  // (-0.4 gives -0), infinities pass.
  Extended RoundToInteger() const;

  // Comparisons as the x87 compare: -0 equals +0; a NaN operand raises
  // EInvalidOp.
  friend VETSI_REALTEXT_API bool operator==(Extended a, Extended b);
  friend VETSI_REALTEXT_API bool operator<(Extended a, Extended b);
  friend bool operator>(Extended a, Extended b) { return b < a; }
  friend bool operator<=(Extended a, Extended b) { return !(b < a); }
  friend bool operator>=(Extended a, Extended b) { return !(a < b); }

 private:
  constexpr Extended(uint16_t signExponent, uint64_t significand)
      : significand_(significand), signExponent_(signExponent) {}

  uint64_t significand_ = 0;
  uint16_t signExponent_ = 0;
};

// ---------------------------------------------------------------------------
// Reading and writing real-number text.

// The result of ParseRealText. `position` is 0 when the whole text is a number;
// otherwise it is the 1-based index of the first unit that breaks the syntax
// (the end of the text counts as the unit after the last), and `value` is the
// accumulator at that point: the digits met so far taken as one whole number,
// neither scaled nor signed.
struct ParsedReal {
  Extended value;
  int position = 0;
};

// Converts decimal text ("[spaces][+|-][digits][.digits][(E|e)[+|-]digits]",
// either digit run may be empty) to an extended value: the digits are
// accumulated with one rounded multiplication by ten and one rounded addition
// each, and the result is scaled with ScaleByPowerOfTen. The exponent counts
// by its exact value however many digits it has. Raises EOverflow when the
// scaled value lies beyond the extended range. Allocates nothing.
VETSI_REALTEXT_API ParsedReal ParseRealText(std::u16string_view text);
// The same for a text of bytes, each byte one unit (a byte of 128 or more is
// never part of a number); positions count bytes.
VETSI_REALTEXT_API ParsedReal ParseRealText(std::string_view text);

// ParseRealText followed by the store into a double (which raises EOverflow
// for magnitudes from 2^1024 - 2^970 up).
struct ParsedDouble {
  double value = 0;
  int position = 0;
};
VETSI_REALTEXT_API ParsedDouble ParseRealTextToDouble(std::u16string_view text);
VETSI_REALTEXT_API ParsedDouble ParseRealTextToDouble(std::string_view text);

// Beyond this magnitude of decimal exponent ScaleByPowerOfTen no longer
// multiplies or divides: 10^5120 is past the extended range already.
inline constexpr int32_t PowerOfTenLimit = 5120;

// `value` times 10^exponent, with at most three rounded multiplications (or,
// for a negative exponent, divisions) by powers of ten taken from three tables,
// smallest factor first. An exponent of PowerOfTenLimit or more gives an
// infinity of the value's sign (a zero or a NaN is returned unchanged); one of
// -PowerOfTenLimit or less gives a zero of the value's sign. Raises EOverflow
// when a product lies beyond the extended range. Allocates nothing.
VETSI_REALTEXT_API Extended ScaleByPowerOfTen(Extended value, int32_t exponent);

// A non-negative magnitude brought into [1, 16) by a power of ten: `scaled`
// times 10^`exponent` approximates the magnitude (zero gives 0 and 0).
struct DecimalScale {
  int32_t exponent = 0;
  Extended scaled;
};
VETSI_REALTEXT_API DecimalScale ScaleToDecimal(Extended magnitude);

// The decimal digits of a scaled value v (0 <= v < 16): v times 10^17, rounded
// to extended precision and then to an integer. When that integer reaches
// 10^18 the string starts with a "1" (`leadingOne`) followed by the 18 digits
// of the rest; otherwise it is the 18 digits of the integer, leading zeros kept.
struct DigitString {
  char digits[19];
  int count = 18;  // 18, or 19 with the leading "1"
  bool leadingOne = false;
};
VETSI_REALTEXT_API DigitString MakeDigits(Extended scaled);

// The longest text FormatReal returns, and the most decimals it shows.
inline constexpr int32_t FormatRealMaxLength = 255;
inline constexpr int32_t FormatRealMaxDecimals = 216;

// The text of `value` right-aligned in min(width, 255) characters (never cut):
// fixed notation with `decimals` digits after the point (at most 216) when
// decimals >= 0 and the decimal exponent is at most 35; otherwise scientific
// notation with width - 8 significant digits (kept within 2 to 18) and a sign
// position, "E", the exponent's sign and four exponent digits. Infinities are
// "+Inf" and "-Inf", every NaN is "Nan". Raises nothing; allocates only the
// result.
VETSI_REALTEXT_API std::string FormatReal(int32_t width, int32_t decimals, Extended value);
// The same for a double, widened exactly first.
VETSI_REALTEXT_API std::string FormatReal(int32_t width, int32_t decimals, double value);
// Writes the text into `out` (room for FormatRealMaxLength characters) and
// returns its length; allocates nothing.
VETSI_REALTEXT_API int FormatReal(int32_t width, int32_t decimals, Extended value, char* out);

}  // namespace vetsi
