// Reading and writing real-number text in the shape of <charconv>, for float,
// double and vetsi::Extended: the calls neither throw nor allocate, and say
// what they did in their result, which must not be dropped.
//
// The values are those of the x87 unit's step-by-step reading and writing,
// not correctly rounded conversions: a text is read into an extended value
// (its digits accumulated one rounded step at a time, then scaled by at most
// three rounded products or quotients), then stored into a double or float
// with one more rounding; writing shows at most 18 significant digits (19
// with a leading 1) and rounds the rest half up.
#pragma once

#include <charconv>
#include <cstdint>
#include <system_error>

#include "vetsi/export.h"
#include "vetsi/extended.h"
#include "vetsi/version.h"

namespace vetsi {

// from_chars reads the longest number at `first` in the syntax
// "[spaces][+|-][digits][.digits][(E|e)[+|-]digits]" (either digit run may be
// empty, but a digit or a point, or a complete exponent part, must follow the
// sign). `ptr` is the end of that number, and `value` gets the bits of the
// extended reading of [first, ptr), stored into the value's type (for an
// Extended, the reading itself):
// - no number at `first`: errc::invalid_argument, `ptr` == `first`, `value`
//   unchanged;
// - errc::result_out_of_range, `ptr` at the end of the number, `value`
//   unchanged, exactly where the reading overflows (the whole-text calls of
//   vetsi/realtext.h raise EOverflow there):
//   - the digits, taken as one whole number, pass the extended range (about
//     1.19e4932) on their way: "1." followed by 4,933 zeros is 1, and out of
//     range, because the digits are accumulated before the point is placed;
//   - a scaling step's product passes the extended range: "1e4933";
//   - for a double, the extended value is 2^1024 - 2^970 or more in
//     magnitude (below that it rounds down to the largest double); for a
//     float, 2^128 - 2^103 or more;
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
//   |                               |                          | rounded to 64 bits, then to  |
//   |                               |                          | 53 (double) or 24 (float)    |
//   | beyond the double range       | result_out_of_range      | the same, from 2^1024-2^970  |
//   | exponent of 5120 or more      | result_out_of_range      | infinity, no error           |
//   | too small for a double        | result_out_of_range (in  | subnormal or zero, no error  |
//   |                               | some implementations)    |                              |
//   | chars_format, locale          | a format argument        | one syntax, "." always       |
//
// (The double form is defined at the end of this header, inline over a call
// that returns the value in a register.)
[[nodiscard]] inline std::from_chars_result from_chars(const char* first, const char* last,
                                                       double& value) noexcept;
[[nodiscard]] VETSI_REALTEXT_API std::from_chars_result from_chars(const char* first,
                                                                   const char* last,
                                                                   float& value) noexcept;
[[nodiscard]] VETSI_REALTEXT_API std::from_chars_result from_chars(const char* first,
                                                                   const char* last,
                                                                   Extended& value) noexcept;

// The longest text that to_chars (and FormatReal) writes, and the most
// decimals it shows.
inline constexpr int32_t FormatRealMaxLength = 255;
inline constexpr int32_t FormatRealMaxDecimals = 216;

// to_chars writes `value` right-aligned in a field of min(width, 255)
// characters (never cut; a width of 0 or less adds no blanks):
// - fixed notation when decimals >= 0 and the magnitude is below 2^120
//   (about 1.329e36; 1.1e36 is written in fixed notation), with
//   min(decimals, 216) digits after the point, and no point for 0 decimals;
// - otherwise scientific notation with width - 8 significant digits (kept
//   within 2 to 18): a sign position ("-" or a blank), a digit, ".", the
//   other digits, "E", the exponent's sign and four exponent digits;
// - infinities are "+Inf" and "-Inf", every NaN is "Nan".
// The digits are those of the x87 steps: at most 18 significant ones (19 with
// a leading 1) are computed, rounded half up to those shown, and every
// further position is "0". A float or double is widened exactly first.
// Outcomes:
// - the text fits in [first, last): errc(), `ptr` at its end; with room for
//   FormatRealMaxLength characters it may write past the text's end, up to
//   that many characters;
// - [first, last) is too short for it: errc::value_too_large and `ptr` ==
//   `last`, as in <charconv>;
// - `value` is an encoding the unit does not compute with (an unnormal,
//   pseudo-zero, pseudo-infinity or pseudo-NaN, Extended::IsUnsupported):
//   errc::invalid_argument, `ptr` == `last`, nothing written. A
//   pseudo-denormal stands for its value and is written.
// It neither throws nor allocates.
// (Defined at the end of this header, inline: with room for the longest text
// the call is the writing's own.)
[[nodiscard]] inline std::to_chars_result to_chars(char* first, char* last, Extended value,
                                                   int width, int decimals) noexcept;
[[nodiscard]] inline std::to_chars_result to_chars(char* first, char* last, double value, int width,
                                                   int decimals) noexcept {
  return to_chars(first, last, Extended::FromDouble(value), width, decimals);
}
[[nodiscard]] inline std::to_chars_result to_chars(char* first, char* last, float value, int width,
                                                   int decimals) noexcept {
  return to_chars(first, last, Extended::FromSingle(value), width, decimals);
}

namespace detail {
// from_chars for a double, its outcome returned rather than stored: the
// value, and the length read times four plus 0 (a value), 1 (no number) or 2
// (out of range), in 64 bits whatever the width of a pointer. On 64-bit
// targets the two words come back in registers, where a value stored through
// a reference would be read back by the caller from memory.
struct DoubleRead {
  double value;
  uint64_t state;
};
[[nodiscard]] VETSI_REALTEXT_API DoubleRead ReadDouble(const char* first,
                                                       const char* last) noexcept;

// The two halves of to_chars for an Extended. FormatSupported writes the text
// into `out`, which has room for FormatRealMaxLength characters, and returns
// its length: for an encoding the unit computes with, where the writing
// raises nothing. ToCharsAside is to_chars for every other call: an
// unsupported encoding, or less room than the longest text (the text is made
// aside and copied when it fits).
// (Not marked noexcept, so that it is FormatReal's own code: a jump, where
// a noexcept function would have to be ready to stop the program.)
[[nodiscard]] VETSI_REALTEXT_API int FormatSupported(int32_t width, int32_t decimals,
                                                     Extended value, char* out);
[[nodiscard]] VETSI_REALTEXT_API std::to_chars_result ToCharsAside(char* first, char* last,
                                                                   Extended value, int width,
                                                                   int decimals) noexcept;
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
  if (last - first >= FormatRealMaxLength && !value.IsUnsupported()) {
    return {first + detail::FormatSupported(width, decimals, value, first), std::errc()};
  }
  return detail::ToCharsAside(first, last, value, width, decimals);
}

}  // namespace vetsi
