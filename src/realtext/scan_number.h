// The syntax of a number in one pass over a text: spaces, a sign, digits, a
// point and digits, an exponent part.
#pragma once

#include <cassert>
#include <cstdint>

#include "compiler.h"
#include "digit_words.h"

namespace vetsi {

// Every exponent beyond PowerOfTenLimit plus the longest run of fraction digits
// acts alike; the written exponent saturates well above that, so no digit count
// can overflow it, and the fraction digits are subtracted from its true value.
inline constexpr uint64_t kExponentSaturation = uint64_t{1} << 40;

// What one pass over a text finds.
template <typename Unit>
struct Scan {
  // The digits before and after the point and the point between them.
  const Unit* digits = nullptr;
  const Unit* digitsEnd = nullptr;
  uint64_t integer = 0;     // the value of all the digits, when at most 19
  bool manyDigits = false;  // more than 19: the spans must be accumulated
  bool negative = false;
  // Written minus fraction digits (the written one saturated); only the
  // fraction digits when the exponent part is not complete.
  int64_t exponent = 0;
  // The end of the longest start of the text that is a number: null when the
  // text ends after its spaces and sign. Where the sign is followed by
  // neither a digit, nor a point, nor a complete exponent part, it ends where
  // the digits would start, and is no number (HasNumber); the text goes on
  // there, so that is never the whole text.
  const Unit* numberEnd = nullptr;
  // The unit at which the text breaks the syntax; its end when it does not.
  const Unit* stop = nullptr;
};

// The magnitude of an exponent's run of digits too long to be taken directly:
// leading zeros left out, and saturated where it exceeds every exponent that
// counts.
template <typename Unit>
VETSI_NOINLINE uint64_t LongExponent(const Unit* p, const Unit* end) {
  while (p != end && *p == Unit('0')) ++p;
  if (end - p > 12) return kExponentSaturation;
  uint64_t magnitude = 0;
  TakeDigitBytes(p, end, magnitude);
  return magnitude;
}

// Passes over a sign at `p`, if there is one, and notes whether it is "-".
// (By a branch: where the run of digits is taken byte by byte, computing the
// next position from the sign would put the comparison before every later
// load of the text.)
template <typename Unit>
VETSI_INLINE const Unit* TakeSign(const Unit* p, bool& negative) {
  negative = *p == Unit('-');
  if (negative || *p == Unit('+')) ++p;
  return p;
}

// A sign at `p`, if there is one, and the run of digits after it, for a text
// with nine bytes or more from `p`: the words at p and p + 1 are both loaded
// and the sign picks one by a mask, with no branch. The sign of a number
// drawn from the whole range is a coin toss, a misprediction every other
// number where it is a branch; here the loads of the digits do not wait for
// the comparison either. Returns where the run ends; the run starts at
// `digits`.
VETSI_INLINE const unsigned char* TakeSignAndDigitWords(const unsigned char* p,
                                                        const unsigned char* end, bool& negative,
                                                        const unsigned char*& digits, uint64_t& n,
                                                        const unsigned char** point) {
  assert(end - p >= 9);
  const uint64_t unsigned_ = LoadWord(p), signed_ = LoadWord(p + 1);
  negative = *p == '-';
  const bool sign = negative | (*p == '+');
  const uint64_t word = unsigned_ ^ ((unsigned_ ^ signed_) & (0 - uint64_t{sign}));
  digits = p + sign;
  return TakeDigitWords<true>(digits, end, word, n, point);
}

// The exponent part after its "e" at `p`: a sign, if any, and digits. Where
// there are digits, their value goes into the scan's exponent and the number
// ends after them; where there are none, the number ends before the "e".
// Returns where the part ends, where the text goes on.
template <typename Unit>
VETSI_INLINE const Unit* ScanExponentPart(const Unit* p, const Unit* const end, Scan<Unit>& scan) {
  bool negative = false;
  if (p != end) p = TakeSign(p, negative);
  const Unit* const first = p;
  // Unsigned: a run too long for it may wrap, and is then read again.
  uint64_t magnitude = 0;
  p = TakeDigitBytes(p, end, magnitude);
  if (p == first) return p;
  if (p - first > 12) magnitude = LongExponent(first, p);
  scan.exponent += negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  scan.numberEnd = p;
  return p;
}

// The syntax in one pass: spaces, a sign, digits, a point and digits, an
// exponent part; the digits' value while there are at most 19 of them, the
// spans of all of them, where the longest number at the start of the text
// ends and where the text breaks the syntax. A number needs a digit or a
// point, or a complete exponent part, after the sign. Fills `scan` in place: a
// scan returned by value was kept in memory, and the digits' integer took a
// store and a load on its way to the table step.
template <typename Unit>
VETSI_INLINE void ScanNumber(const Unit* const text, const Unit* const end, Scan<Unit>& scan) {
  const Unit* p = text;
  while (p != end && *p == Unit(' ')) ++p;
  uint64_t n = 0;
  // Where the point is, once a word of the integer's digits has taken it.
  const Unit* point = nullptr;
  bool byWords = false;
  if constexpr (sizeof(Unit) == 1) {
    byWords = end - p >= 9;
    if (byWords) {
      p = TakeSignAndDigitWords(p, end, scan.negative, scan.digits, n, &point);
      scan.stop = scan.digits;
    }
  }
  if (!byWords) {
    if (p != end) p = TakeSign(p, scan.negative);
    scan.stop = p;
    if (p == end) return;
    scan.digits = p;
    p = TakeDigits<Unit, true>(text, p, end, n, &point);
  }
  if (point == nullptr && p != end && *p == Unit('.')) {
    point = p;
    p = TakeDigits(text, p + 1, end, n);
  }
  const int64_t fractionCount = point == nullptr ? 0 : p - (point + 1);
  const int64_t digitCount = p - scan.digits - (point == nullptr ? 0 : 1);
  scan.digitsEnd = p;
  scan.integer = n;
  scan.manyDigits = digitCount > 19;
  scan.exponent = -fractionCount;
  scan.numberEnd = p;
  if (p != end && (*p == Unit('e') || *p == Unit('E'))) p = ScanExponentPart(p + 1, end, scan);
  scan.stop = p;
}

// Whether the text starts with a number: where it ends after its spaces and
// sign, the digits' start is null as well.
template <typename Unit>
VETSI_INLINE bool HasNumber(const Scan<Unit>& scan) {
  return scan.numberEnd != scan.digits;
}

}  // namespace vetsi
