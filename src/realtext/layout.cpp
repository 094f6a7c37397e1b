// The layouts of the texts that are not short, the blanks of every text, and
// the special values.
#include "layout.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace vetsi {
namespace {

// A run of text copied into the field. Where the field has room past the
// run, a block of fixed size, cheaper than a call, copies it: the bytes past
// the run belong to no text yet and are written over or left. `from` must be
// readable for 16 bytes.
char* CopyRun(char* to, const char* from, int length, const char* fieldEnd) {
  if (length <= 16 && fieldEnd - to >= 16) {
    std::memcpy(to, from, 16);
  } else {
    std::memcpy(to, from, static_cast<size_t>(length));
  }
  return to + length;
}

// The blanks that right-align a text of `length` characters in `width`;
// returns where the text goes. The blanks come first in the field, which has
// room for FormatRealMaxLength characters: a short run is a store of fixed
// size. Every layout pads here.
char* PadLeft(int32_t width, int length, char* out) {
  const int blanks = std::max(0, width - length);
  // On the width, which a caller keeps from text to text, rather than on the
  // blanks, which vary with each text's length.
  if (width <= 16) {
    std::memset(out, ' ', 16);
  } else {
    std::memset(out, ' ', static_cast<size_t>(blanks));
  }
  return out + blanks;
}

// Room for the shown digits of a text: 24 before the digit string's end
// (three groups of eight), then up to FormatRealMaxLength zeros, then a block
// that CopyRun may read.
using DigitBuffer = char[24 + FormatRealMaxLength + 16];

// A fixed text's integer digits and its length: a carry may have added a
// digit in front, and the integer part takes it.
struct FixedParts {
  int integerDigits;
  int need;
};
VETSI_INLINE FixedParts FixedPartsOf(int32_t decimals, bool negative, int digits) {
  const int integerDigits = digits - decimals;
  return {integerDigits, integerDigits + (negative ? 1 : 0) + (decimals > 0 ? 1 + decimals : 0)};
}

}  // namespace

int LayOutSpecial(int32_t width, Extended value, char* out) {
  const char* text = value.Significand() != 0x8000000000000000u ? "Nan"
                     : value.SignBit()                          ? "-Inf"
                                                                : "+Inf";
  const int length = static_cast<int>(std::strlen(text));
  char* p = PadLeft(width, length, out);
  std::memcpy(p, text, static_cast<size_t>(length));
  return static_cast<int>(p + length - out);
}

// At most 12 digits (so at most 11 decimals, with one integer digit at least,
// and 14 characters) whose width leaves 16 bytes past the text in the field:
// the digits as six pairs in a buffer, and each part of the text a store of 16
// bytes, with no branch on the text's length or sign. Every store ends within
// the field: at most at the larger of width and length, plus 16. The bytes
// past the text are left there.
int LayOutShortFixed(int32_t width, int32_t decimals, bool negative, uint64_t value, int count,
                     char* out) {
  const auto [integerDigits, need] = FixedPartsOf(decimals, negative, count);
  assert(count <= 12 && integerDigits >= 1 && width <= FormatRealMaxLength - 16);
  char buffer[32];  // the digits end at 16; the copies read up to 32
  std::memset(buffer + 16, '0', 16);
  const uint32_t high = static_cast<uint32_t>(value / 100000000);  // below 10^4
  const uint32_t low = static_cast<uint32_t>(value - uint64_t{high} * 100000000);
  const uint32_t middle = low / 10000;
  WriteFourDigits(high, buffer + 4);
  WriteFourDigits(middle, buffer + 8);
  WriteFourDigits(low - middle * 10000, buffer + 12);
  const char* digits = buffer + 16 - count;
  char* p = PadLeft(width, need, out);
  *p = '-';  // written over by the first digit where there is no sign
  p += negative ? 1 : 0;
  std::memcpy(p, digits, 16);
  p += integerDigits;
  if (decimals > 0) {
    *p = '.';
    std::memcpy(p + 1, digits + integerDigits, 16);
    p += 1 + decimals;
  }
  return static_cast<int>(p - out);
}

int LayOutLongFixed(int32_t width, int32_t decimals, bool negative, ShownDigits shown, char* out) {
  const auto [integerDigits, need] = FixedPartsOf(decimals, negative, shown.count + shown.zeros);
  DigitBuffer buffer;
  const char* digits = WriteDigitsBefore(shown.value, shown.count, buffer + 24);
  std::memset(buffer + 24, '0', 16);
  if (shown.zeros > 16) std::memset(buffer + 24, '0', static_cast<size_t>(shown.zeros));
  const char* fieldEnd = out + FormatRealMaxLength;
  char* p = PadLeft(width, need, out);
  if (negative) *p++ = '-';
  p = CopyRun(p, digits, integerDigits, fieldEnd);
  if (decimals > 0) {
    *p++ = '.';
    p = CopyRun(p, digits + integerDigits, decimals, fieldEnd);
  }
  return static_cast<int>(p - out);
}

int LayOutGeneralScientific(int32_t width, bool negative, int shownDigits, uint64_t value,
                            int count, int32_t exponent, char* out) {
  char buffer[24 + 24];  // 19 digits at most, and the 17 read after the first
  const char* digits = WriteDigitsBefore(value, count, buffer + 24);
  char* p = PadLeft(width, shownDigits + 8, out);
  *p++ = negative ? '-' : ' ';  // the sign position is always there
  *p++ = digits[0];
  *p++ = '.';
  // All 17 digits after the first, whatever is shown: a copy of fixed size.
  // The text's end comes after the shown ones, and the copy stays within the
  // 255 characters: either there are no blanks, or there are width - 26 and
  // it ends at width - 6.
  std::memcpy(p, digits + 1, 17);
  return static_cast<int>(WriteExponent(exponent, p + shownDigits - 1) - out);
}

}  // namespace vetsi
