// Runs of decimal digits taken into an integer: eight bytes at a time in a
// word where the text has room for it, the run's end found from marks of the
// bytes that are no digits, and one unit at a time elsewhere.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "compiler.h"
#include "integer_powers.h"

namespace vetsi {

// The value of eight digit values (bytes of 0 to 9), the first byte the most
// significant: pairs, then quadruples, then the whole.
constexpr uint64_t EightDigitValues(uint64_t digits) {
  digits = (digits * 10) + (digits >> 8);
  const uint64_t pairs = digits & 0x000000FF000000FFu;
  const uint64_t pairs2 = (digits >> 16) & 0x000000FF000000FFu;
  return ((pairs * (100 + (uint64_t{1000000} << 32))) + (pairs2 * (1 + (uint64_t{10000} << 32)))) >>
         32;
}

inline constexpr uint64_t kZeros = 0x3030303030303030u;

// The top bit of each byte of `word` that is not a digit, at least of the
// first such byte: a byte below "0" borrows into its top bit when "0" is
// taken away, a byte above "9" (128 or more included) carries into it when
// 0x46 is added. Digits neither borrow nor carry, so the bytes up to the first
// that is not a digit are marked exactly; marks after it may be wrong.
constexpr uint64_t NonDigitMarks(uint64_t word) {
  return ((word + 0x4646464646464646u) | (word - kZeros)) & 0x8080808080808080u;
}

// Takes the first `count` bytes of `word` (count < 8; the first byte the
// lowest), digits, into n. One digit alone, as a number in scientific
// notation has before its point, is the cheaper as a byte. More are moved to
// the word's top, so that the last digit is its most significant byte and the
// bytes after the run are shifted out, and valued as eight digits with leading
// zeros; the shift of 8 * (8 - count) bits, 64 for none, is two of at most 32.
VETSI_INLINE uint64_t TakeLeadingDigits(uint64_t word, unsigned count, uint64_t n) {
  assert(count < 8);
  if (count == 1) return n * 10 + ((word & 0xFF) - '0');
  const unsigned half = 32 - 4 * count;
  return n * IntegerPowersOfTen[count] + EightDigitValues(((word - kZeros) << half) << half);
}

// Takes digit bytes at `p` into n (n * 10 + digit for each) up to the first
// unit that is not a digit or up to `end`; returns where the run ends.
template <typename Unit>
VETSI_INLINE const Unit* TakeDigitBytes(const Unit* p, const Unit* end, uint64_t& n) {
  for (unsigned digit; p != end && (digit = static_cast<unsigned>(*p) - '0') <= 9; ++p) {
    n = n * 10 + digit;
  }
  return p;
}

// Eight bytes at `p` as a word, the first byte the lowest.
VETSI_INLINE uint64_t LoadWord(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = ByteSwap64(word);
  return word;
}

// The bytes [p, end), three to seven of them, as a word, the first the
// lowest and zeros above them: the eight bytes that end at `end`, which lie
// inside a text of eight bytes or more, moved down past those before `p`.
VETSI_INLINE uint64_t LoadTail(const unsigned char* p, const unsigned char* end) {
  assert(end - p >= 3 && end - p < 8);
  return LoadWord(end - 8) >> (8 * static_cast<unsigned>(8 - (end - p)));
}

// Takes the run of digits at `p` into n where fewer than eight bytes are left
// before `end`, in a text of eight bytes or more. From three bytes on, and a
// digit first, the run comes from the word of the text's last eight bytes,
// its length from the marks and its value from the word, with no branch on
// each byte: where such runs have lengths that vary from number to number
// (the last digits of 17), a loop mispredicts its exit. One or two bytes,
// and a run that is empty (the "e" after a fraction), are cheaper byte by
// byte: the word's chain of a load, a shift, the marks, the count and the
// power of ten is longer than two steps of the loop, which are predicted
// where the lengths repeat (two decimals).
VETSI_INLINE const unsigned char* TakeLastDigits(const unsigned char* p, const unsigned char* end,
                                                 uint64_t& n) {
  if (end - p < 3 || static_cast<unsigned>(*p - '0') > 9) return TakeDigitBytes(p, end, n);
  // The zeros above the text's last byte are no digits: the run ends
  // within the word.
  const uint64_t word = LoadTail(p, end);
  const unsigned count = static_cast<unsigned>(std::countr_zero(NonDigitMarks(word))) / 8;
  n = TakeLeadingDigits(word, count, n);
  return p + count;
}

// A word whose first `count` bytes are digits and are followed by a point, as
// eight digits where digits fill the rest of it: the integer's digits move up
// one byte over the point and a "0" comes in below them. The fraction then
// goes on at the next word, whose place does not depend on where the point
// was.
VETSI_INLINE uint64_t SqueezedOverPoint(uint64_t word, unsigned count) {
  const uint64_t integerBytes = (uint64_t{1} << (8 * count)) - 1;
  return ((word & integerBytes) << 8) | (word & ~((integerBytes << 8) | 0xFF)) | '0';
}

// Takes the run of digits at `p` into n (n * 10 + digit for each; a run that
// makes more than 19 digits in all may wrap n, which the scan then marks);
// returns where the run ends. `word` holds the eight bytes at `p`, all
// before `end`. Bytes go eight at a time, in a register, while eight remain
// before `end`: each load then lies inside [p, end), so none reads past the
// text. A word of eight digits is taken whole; a word that holds the run's end
// gives the run's length from its marks and the digits' value from the word
// itself, with no branch on each byte. The last seven bytes or fewer go to
// TakeLastDigits.
//
// kPoint, for the run before a number's point: where that run ends at a point
// inside the word, after any count of its digits there but one, and digits fill
// the rest of the word, those digits are taken with the run's, and the fraction
// goes on from the next word. `point` is then where the point is, and the
// position returned is the fraction's end; otherwise `point` is left as it was.
// Texts of one length then take the same steps wherever their point lies (17
// significant digits: one word with the point, one of eight digits, two bytes
// to the end), where a fraction that starts its own words after the point ends
// in a run of the last one to eight bytes that varies with the point.
template <bool kPoint>
VETSI_INLINE const unsigned char* TakeDigitWords(const unsigned char* p, const unsigned char* end,
                                                 uint64_t word, uint64_t& n,
                                                 const unsigned char** point = nullptr);

template <typename Unit, bool kPoint = false>
VETSI_INLINE const Unit* TakeDigits(const Unit* text, const Unit* p, const Unit* end, uint64_t& n,
                                    const Unit** point = nullptr);

template <bool kPoint>
VETSI_INLINE const unsigned char* TakeDigitWords(const unsigned char* p, const unsigned char* end,
                                                 uint64_t word, uint64_t& n,
                                                 const unsigned char** point) {
  assert(end - p >= 8);
  for (;;) {
    const uint64_t marks = NonDigitMarks(word);
    if (marks != 0) {
      const unsigned count = static_cast<unsigned>(std::countr_zero(marks)) / 8;
      if constexpr (kPoint) {
        // One digit, as every number in scientific notation has, stays a
        // step of its own: the words after the point then start right after
        // it, and the fraction's 16 digits fill two of them.
        if (count == 1) {
          n = TakeLeadingDigits(word, 1, n);
          return p + 1;
        }
        const uint64_t squeezed = SqueezedOverPoint(word, count);
        if (((word >> (8 * count)) & 0xFF) == '.' && NonDigitMarks(squeezed) == 0) {
          n = n * IntegerPowersOfTen[7] + EightDigitValues(squeezed - kZeros);
          *point = p + count;
          // Eight bytes or more lie between `p` and `end`: `p` stands for the
          // text's start.
          return TakeDigits(p, p + 8, end, n);
        }
      }
      n = TakeLeadingDigits(word, count, n);
      return p + count;
    }
    n = n * IntegerPowersOfTen[8] + EightDigitValues(word - kZeros);
    p += 8;
    if (end - p < 8) return TakeLastDigits(p, end, n);
    word = LoadWord(p);
  }
}

// The same from `p` alone. Texts of wider units, and of fewer than eight
// bytes, go one unit at a time.
template <typename Unit, bool kPoint>
VETSI_INLINE const Unit* TakeDigits(const Unit* text, const Unit* p, const Unit* end, uint64_t& n,
                                    const Unit** point) {
  if constexpr (sizeof(Unit) == 1) {
    if (end - p >= 8) return TakeDigitWords<kPoint>(p, end, LoadWord(p), n, point);
    if (end - text >= 8) return TakeLastDigits(p, end, n);
  }
  return TakeDigitBytes(p, end, n);
}

}  // namespace vetsi
