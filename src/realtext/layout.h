// The layout of a text in its field: the blanks, the sign, the shown digits
// with their point and zeros, and the exponent part of a scientific text. The
// short texts' layouts are inline; the general ones are out of line
// (layout.cpp), so that the short texts' path saves no registers for them.
#pragma once

#include <cassert>
#include <cstdint>

#include "compiler.h"
#include "digit_writing.h"
#include "shown_digits.h"
#include "vetsi/extended.h"
#include "vetsi/realtext.h"

namespace vetsi {

// "Nan", "+Inf" or "-Inf" in the field.
int LayOutSpecial(int32_t width, Extended value, char* out);

// A fixed text with `decimals` digits after the point: at most 12 digits
// (`count` digits of `value`), none of them zeros after the shown ones, and a
// width that leaves 16 bytes past the text (LayOutShortFixed); any other
// (LayOutLongFixed). Each takes no more of the shown digits than it uses: the
// arguments stay in registers.
VETSI_NOINLINE int LayOutShortFixed(int32_t width, int32_t decimals, bool negative, uint64_t value,
                                    int count, char* out);
VETSI_NOINLINE int LayOutLongFixed(int32_t width, int32_t decimals, bool negative,
                                   ShownDigits shown, char* out);

VETSI_INLINE int LayOutFixed(int32_t width, int32_t decimals, bool negative, ShownDigits shown,
                             char* out) {
  if (shown.zeros == 0 && shown.count <= 12 && width <= FormatRealMaxLength - 16) {
    return LayOutShortFixed(width, decimals, negative, shown.value, shown.count, out);
  }
  return LayOutLongFixed(width, decimals, negative, shown, out);
}

// "E", the exponent's sign and its four digits (below 10^4 in this format) at
// `p`; returns their end.
VETSI_INLINE char* WriteExponent(int32_t exponent, char* p) {
  p[0] = 'E';
  p[1] = exponent < 0 ? '-' : '+';
  WriteFourDigits(static_cast<uint32_t>(exponent < 0 ? -exponent : exponent), p + 2);
  return p + 6;
}

// Two digits shown (a width of at most 10): no blanks, and the digits are one
// pair, "10" where a carry made 100 (the digit string has 18 or 19 digits, so
// two are always a rounding of it, with no zeros after).
VETSI_INLINE int LayOutTwoDigits(bool negative, ShownDigits shown, int32_t exponent, char* out) {
  assert(shown.zeros == 0 && shown.value <= 100);
  out[0] = negative ? '-' : ' ';
  const char* const pair = kDigitPairs + 2 * (shown.count > 2 ? 10 : shown.value);
  out[1] = pair[0];
  out[2] = '.';
  out[3] = pair[1];
  return static_cast<int>(WriteExponent(exponent, out + 4) - out);
}

// A scientific text of three digits shown or more, the `count` digits of
// `value` (no zeros after them).
VETSI_NOINLINE int LayOutGeneralScientific(int32_t width, bool negative, int shownDigits,
                                           uint64_t value, int count, int32_t exponent, char* out);

// `exponent` belongs to a digit string of 18 digits; a carry gives "1" and
// zeros, one place up.
VETSI_INLINE int LayOutScientific(int32_t width, bool negative, int shownDigits, ShownDigits shown,
                                  int32_t exponent, char* out) {
  exponent += shown.count - shownDigits;
  if (shownDigits == 2) return LayOutTwoDigits(negative, shown, exponent, out);
  return LayOutGeneralScientific(width, negative, shownDigits, shown.value, shown.count, exponent,
                                 out);
}

}  // namespace vetsi
