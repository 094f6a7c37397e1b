// vetsi's conversion core: the x87 80-bit extended format in software, and
// reading and writing real-number text with that format's exact step-by-step
// arithmetic. The results are the same bytes on every CPU, compiler and flag
// set: nothing here uses the processor's floating-point unit for the steps.
//
// Two forms of each conversion: vetsi::from_chars and vetsi::to_chars in the
// shape of <charconv>, which neither throw nor allocate; and ParseRealText,
// ParseRealTextToDouble and FormatReal, which take whole texts, return
// strings and raise the library's errors (vetsi/errors.h). Both give the same
// bits.
//
//   #include <vetsi/realtext.h>
//
//   #include <cstdio>
//   #include <exception>
//
//   int main() {
//     const char text[] = "2e126 rest";
//     double value = 0;
//     const auto [end, error] = vetsi::from_chars(text, text + sizeof text - 1, value);
//     if (error != std::errc()) return 1;  // invalid_argument or result_out_of_range
//     char field[16];
//     const auto written = vetsi::to_chars(field, field + sizeof field, value, 0, -1);
//     std::printf("[%.*s] [%s]\n", static_cast<int>(written.ptr - field), field, end);
//     try {  // prints "[ 2.0E+0126] [ rest]"
//       vetsi::ParseRealTextToDouble("1e400");
//     } catch (const std::exception& e) {
//       std::printf("%s\n", e.what());  // prints "Floating point overflow"
//     }
//   }
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "vetsi/errors.h"
#include "vetsi/export.h"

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
class VETSI_REALTEXT_API Extended {
 public:
  constexpr Extended() = default;  // +0

  // The value of an encoding: the 16-bit word of sign and exponent and the
  // significand, as the ten bytes of a stored value hold them (the
  // significand first, little-endian). SignExponent and Significand give
  // them back.
  static constexpr Extended FromBits(uint16_t signExponent, uint64_t significand) {
    return Extended(signExponent, significand);
  }
  constexpr uint16_t SignExponent() const { return signExponent_; }
  constexpr uint64_t Significand() const { return significand_; }

  // The fields and kinds of the encoding; a NaN is any significand other
  // than the integer bit alone under the all-ones exponent.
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
// Reading and writing real-number text, in the shape of <charconv>.
//
// from_chars reads the longest number at `first` in the syntax
// "[spaces][+|-][digits][.digits][(E|e)[+|-]digits]" (either digit run may be
// empty, but a digit or a point, or a complete exponent part, must follow the
// sign). `ptr` is the end of that number, and `value` gets the bits that
// ParseRealTextToDouble (or ParseRealText) gives for [first, ptr):
// - no number at `first`: errc::invalid_argument, `ptr` == `first`, `value`
//   unchanged;
// - where ParseRealTextToDouble of [first, ptr) raises EOverflow (a value
//   beyond the extended range, or for a double one from 2^1024 - 2^970 up):
//   errc::result_out_of_range, `ptr` at the end of the number, `value`
//   unchanged;
// - an exponent of 5120 or more (after the fraction digits are counted) gives
//   an infinity, and a value too small gives a subnormal or a zero, with no
//   error.
// It neither throws nor allocates, and an overflowing text costs no more than
// any other.
//
// How it differs from std::from_chars:
//
//   | text                          | std::from_chars          | vetsi::from_chars            |
//   |-------------------------------|--------------------------|------------------------------|
//   | leading spaces (0x20 only)    | invalid_argument         | skipped                      |
//   | leading "+"                   | invalid_argument         | read as the sign             |
//   | ".", "-.", "e5", ".e5"        | invalid_argument         | zero (-0 after "-")          |
//   | "5." and ".5"                 | 5 and 0.5                | the same                     |
//   | "inf", "nan", "0x1p3"         | read                     | invalid_argument, or only    |
//   |                               |                          | the "0" of "0x1p3"           |
//   | value                         | correctly rounded        | the x87 steps: digits times  |
//   |                               |                          | ten, scaled by three tables, |
//   |                               |                          | rounded to 64 then 53 bits   |
//   | beyond the double range       | result_out_of_range      | the same, from 2^1024-2^970  |
//   | exponent of 5120 or more      | result_out_of_range      | infinity, no error           |
//   | too small for a double        | result_out_of_range (in  | subnormal or zero, no error  |
//   |                               | some implementations)    |                              |
//   | chars_format, locale          | a format argument        | one syntax, "." always       |
//
// to_chars writes the text that FormatReal gives for `width` (at most 255
// are used) and `decimals`: fixed notation for decimals >= 0, scientific for
// decimals < 0. Where [first, last) is too short for it: errc::value_too_large
// and `ptr` == `last`, as in <charconv>. With room for FormatRealMaxLength
// characters it may write past the text's end, up to that many characters.
// It neither throws nor allocates.
// (The double form is defined at the end of this header, inline over a call
// that returns the value in a register.)
inline std::from_chars_result from_chars(const char* first, const char* last,
                                         double& value) noexcept;
VETSI_REALTEXT_API std::from_chars_result from_chars(const char* first, const char* last,
                                                     Extended& value) noexcept;
// (Defined at the end of this header, inline: with room for the longest text
// the call is FormatReal's own.)
inline std::to_chars_result to_chars(char* first, char* last, Extended value, int width,
                                     int decimals) noexcept;
inline std::to_chars_result to_chars(char* first, char* last, double value, int width,
                                     int decimals) noexcept;

// ---------------------------------------------------------------------------
// Reading and writing whole texts, raising the library's errors.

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
// each, and the result is multiplied (or divided) by at most three powers of
// ten from tables, each step rounded. The exponent counts by its exact value
// however many digits it has. Raises EOverflow when the value lies beyond the
// extended range. A rejected text raises nothing, however many digits it has
// (digits beyond the extended range give an infinity). Allocates nothing.
VETSI_REALTEXT_API ParsedReal ParseRealText(std::u16string_view text);
// The same for a text of bytes, each byte one unit (a byte of 128 or more is
// never part of a number); positions count bytes.
VETSI_REALTEXT_API ParsedReal ParseRealText(std::string_view text);

// ParseRealText followed by the store into a double (which raises EOverflow
// for magnitudes from 2^1024 - 2^970 up). A rejected text raises nothing: its
// accumulator's double, an infinity where that is beyond the double range.
struct ParsedDouble {
  double value = 0;
  int position = 0;
};
VETSI_REALTEXT_API ParsedDouble ParseRealTextToDouble(std::u16string_view text);
VETSI_REALTEXT_API ParsedDouble ParseRealTextToDouble(std::string_view text);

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

namespace detail {
// to_chars into a range with less room than the longest text: the text is
// made aside and copied when it fits.
VETSI_REALTEXT_API std::to_chars_result ToCharsAside(char* first, char* last, Extended value,
                                                     int width, int decimals) noexcept;

// from_chars for a double, its outcome returned rather than stored: the
// value, and the length read times four plus 0 (a value), 1 (no number) or 2
// (out of range), in 64 bits whatever the width of a pointer. On 64-bit
// targets the two words come back in registers, where a value stored through
// a reference would be read back by the caller from memory.
struct DoubleRead {
  double value;
  uint64_t state;
};
VETSI_REALTEXT_API DoubleRead ReadDouble(const char* first, const char* last) noexcept;
}  // namespace detail

std::from_chars_result from_chars(const char* first, const char* last, double& value) noexcept {
  const detail::DoubleRead read = detail::ReadDouble(first, last);
  const char* const ptr = first + (read.state >> 2);
  if ((read.state & 3) == 0) {
    value = read.value;
    return {ptr, std::errc()};
  }
  return {ptr,
          (read.state & 3) == 1 ? std::errc::invalid_argument : std::errc::result_out_of_range};
}

std::to_chars_result to_chars(char* first, char* last, Extended value, int width,
                              int decimals) noexcept {
  if (last - first >= FormatRealMaxLength) {
    return {first + FormatReal(width, decimals, value, first), std::errc()};
  }
  return detail::ToCharsAside(first, last, value, width, decimals);
}

std::to_chars_result to_chars(char* first, char* last, double value, int width,
                              int decimals) noexcept {
  return to_chars(first, last, Extended::FromDouble(value), width, decimals);
}

}  // namespace vetsi
