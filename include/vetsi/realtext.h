// vetsi's conversion library: reading and writing real-number text with the
// exact step-by-step arithmetic of the x87 80-bit extended format, done in
// software. The results are the same bytes on every CPU, compiler and flag
// set: nothing here uses the processor's floating-point unit for the steps.
//
// This header holds the whole-text calls, ParseRealText,
// ParseRealTextToDouble and FormatReal, which take and return whole texts and
// raise the library's errors (vetsi/errors.h), and includes the rest of the
// library: vetsi/extended.h (the Extended value and its arithmetic) and
// vetsi/charconv.h (from_chars and to_chars, which neither throw nor
// allocate). Both forms give the same bits.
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
//       std::printf("%g\n", vetsi::ParseRealTextToDouble("1e400").value);
//     } catch (const std::exception& e) {
//       std::printf("%s\n", e.what());  // prints "Floating point overflow"
//     }
//   }
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vetsi/charconv.h"
#include "vetsi/errors.h"
#include "vetsi/export.h"
#include "vetsi/extended.h"
#include "vetsi/version.h"

namespace vetsi {

// The result of ParseRealText. `position` is 0 when the whole text is a number;
// otherwise it is the 1-based index of the first unit that breaks the syntax
// (the end of the text counts as the unit after the last), and `value` is the
// accumulator at that point: the digits met so far taken as one whole number,
// neither scaled nor signed. A rejected text raises nothing: `position` is the
// only sign of it ("1.5x" gives position 4 and the value 15; "" gives
// position 1 and 0). A text that breaks beyond INT_MAX units (it is 2^31
// units long or more) gives INT_MAX: never 0, so that it is never taken for
// a number; from_chars's ptr gives the exact place at any length.
struct [[nodiscard]] ParsedReal {
  Extended value;
  int position = 0;
};

// Converts decimal text ("[spaces][+|-][digits][.digits][(E|e)[+|-]digits]",
// either digit run may be empty) to an extended value: the digits are
// accumulated with one rounded multiplication by ten and one rounded addition
// each, and the result is multiplied (or divided) by at most three powers of
// ten from tables, each step rounded. The exponent counts by its exact value
// however many digits it has. Raises EOverflow where from_chars gives
// result_out_of_range (vetsi/charconv.h): the accumulated digits, or a
// scaling step, pass the extended range. A rejected text raises nothing,
// however many digits it has (digits beyond the extended range give an
// infinity). Allocates nothing.
[[nodiscard]] VETSI_REALTEXT_API ParsedReal ParseRealText(std::u16string_view text);
// The same for a text of bytes, each byte one unit (a byte of 128 or more is
// never part of a number); positions count bytes.
[[nodiscard]] VETSI_REALTEXT_API ParsedReal ParseRealText(std::string_view text);

// ParseRealText followed by the store into a double (which raises EOverflow
// for magnitudes from 2^1024 - 2^970 up). A rejected text raises nothing: its
// accumulator's double, an infinity where that is beyond the double range,
// and `position` as in ParsedReal.
struct [[nodiscard]] ParsedDouble {
  double value = 0;
  int position = 0;
};
[[nodiscard]] VETSI_REALTEXT_API ParsedDouble ParseRealTextToDouble(std::u16string_view text);
[[nodiscard]] VETSI_REALTEXT_API ParsedDouble ParseRealTextToDouble(std::string_view text);

// The text that to_chars writes for `value` (vetsi/charconv.h: the field, the
// notations, the digits), as a string. Where to_chars refuses an encoding,
// this call keeps the legacy writing: a pseudo-infinity or pseudo-NaN is
// "Nan", as is every encoding with the all-ones exponent but an infinity;
// an unnormal or a pseudo-zero raises EInvalidOp, as the unit's first step
// on it does, whatever the field. A pseudo-denormal stands for its value and
// is written. Allocates only the result.
[[nodiscard]] VETSI_REALTEXT_API std::string FormatReal(int32_t width, int32_t decimals,
                                                        Extended value);
// The same for a double, widened exactly first.
[[nodiscard]] VETSI_REALTEXT_API std::string FormatReal(int32_t width, int32_t decimals,
                                                        double value);
// Writes the text into `out` (room for FormatRealMaxLength characters) and
// returns its length; allocates nothing.
[[nodiscard]] VETSI_REALTEXT_API int FormatReal(int32_t width, int32_t decimals, Extended value,
                                                char* out);

}  // namespace vetsi
