// The shape of a number's text found without a branch on its bytes: 32 bytes
// classified at once (digits, signs, the point, "e"), the classes turned into
// bit masks, the positions of the parts taken from the masks by counting
// trailing zeros, and the digits converted eight at a time. The number's sign,
// the exponent's sign and length and the count of digits are coin tosses on
// real data; decided one branch at a time they cost a mispredicted branch
// each.
//
// The bytes are copied into a block of the scanner's own, so that no load
// reaches past the end of the text (or before its start): a text's last bytes
// may be the last of a page, with nothing mapped after it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "compiler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vetsi::shape {

// The lanes of a scan: the text's first bytes, in order, at kLead within the
// block; the kLead bytes before them are zeros, so that a word of eight lanes
// ending anywhere in the text lies inside the block.
inline constexpr int kLanes = 32;
inline constexpr int kLead = 24;
struct Block {
  alignas(16) unsigned char bytes[kLead + kLanes];
};

// The block of the text [p, end), p != end: its first 32 bytes, and zeros
// (not a character of the syntax) after a shorter text. A shorter one is
// copied as two overlapping pieces of one size, the largest power of two that
// fits, so that the only branch is on the size class, which texts of similar
// lengths share; every load lies within [p, end).
VETSI_INLINE void Fill(Block& block, const unsigned char* p, const unsigned char* end) {
  std::memset(block.bytes, 0, sizeof block.bytes);
  unsigned char* const lanes = block.bytes + kLead;
  const size_t n = static_cast<size_t>(end - p);
  if (n >= kLanes) {
    std::memcpy(lanes, p, kLanes);
  } else if (n >= 16) {
    std::memcpy(lanes, p, 16);
    std::memcpy(lanes + n - 16, p + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(lanes, p, 8);
    std::memcpy(lanes + n - 8, p + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(lanes, p, 4);
    std::memcpy(lanes + n - 4, p + n - 4, 4);
  } else {
    // 1 to 3 bytes: the first, the middle and the last.
    lanes[0] = p[0];
    lanes[n / 2] = p[n / 2];
    lanes[n - 1] = p[n - 1];
  }
}

// Eight lanes as a word, the first lane in the low byte on every machine.
VETSI_INLINE uint64_t LoadLanes(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = ByteSwap64(word);
  return word;
}

// One bit a lane, lane i at bit i, for each class of byte.
struct Classes {
  uint32_t digit;  // "0" to "9"
  uint32_t point;  // "."
  uint32_t e;      // "e" or "E"
  uint32_t sign;   // "+" or "-"
  uint32_t minus;  // "-"
};

// The portable form, on words of eight lanes. A lane's test sets its top bit
// and never carries into the next lane: every lane is first brought below
// 0x80 (bytes of 0x80 and more, never a character of the syntax, are left out
// at the end), so adding at most 0x7F stays within it.
namespace swar {

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kLow7 = kOnes * 0x7F;
inline constexpr uint64_t kTop = kOnes * 0x80;

// The top bit of each lane (of 7 bits) that is at least c.
constexpr uint64_t AtLeast(uint64_t low7, unsigned c) { return (low7 + kOnes * (0x80 - c)) & kTop; }
// The top bit of each lane (of 7 bits) that equals c.
constexpr uint64_t Equal(uint64_t low7, unsigned c) {
  return ~((low7 ^ (kOnes * c)) + kLow7) & kTop;
}
// The lanes' top bits as eight bits, lane i at bit i.
constexpr uint32_t Gather(uint64_t tops) {
  return static_cast<uint32_t>(((tops >> 7) * 0x0102040810204080u) >> 56);
}

constexpr Classes ClassifyWord(uint64_t word) {
  const uint64_t low7 = word & kLow7;
  const uint64_t ascii = ~word & kTop;
  const uint64_t digit = AtLeast(low7, '0') & ~AtLeast(low7, '9' + 1);
  const uint64_t minus = Equal(low7, '-');
  return {Gather(digit & ascii), Gather(Equal(low7, '.') & ascii),
          Gather(Equal(low7 | 0x2020202020202020u, 'e') & ascii),
          Gather((Equal(low7, '+') | minus) & ascii), Gather(minus & ascii)};
}

inline Classes Classify(const Block& block) {
  Classes all{};
  for (int k = 0; k < kLanes / 8; ++k) {
    const Classes c = ClassifyWord(LoadLanes(block.bytes + kLead + 8 * k));
    const int at = 8 * k;
    all = {all.digit | c.digit << at, all.point | c.point << at, all.e | c.e << at,
           all.sign | c.sign << at, all.minus | c.minus << at};
  }
  return all;
}

}  // namespace swar

#if defined(__SSE2__)
// The same with SSE2, part of every x86-64: sixteen lanes a comparison.
namespace sse2 {

inline uint32_t Mask(__m128i lo, __m128i hi) {
  return static_cast<uint32_t>(_mm_movemask_epi8(lo)) |
         static_cast<uint32_t>(_mm_movemask_epi8(hi)) << 16;
}

inline Classes Classify(const Block& block) {
  __m128i v[2];
  for (int k = 0; k < 2; ++k) {
    v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block.bytes + kLead + 16 * k));
  }
  // Signed comparisons: bytes of 0x80 and more are negative, below "0".
  const auto digit = [](__m128i x) {
    return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('0' - 1)),
                         _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1)));
  };
  const auto equal = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  const auto lower = [](__m128i x) { return _mm_or_si128(x, _mm_set1_epi8(0x20)); };
  return {Mask(digit(v[0]), digit(v[1])), Mask(equal(v[0], '.'), equal(v[1], '.')),
          Mask(equal(lower(v[0]), 'e'), equal(lower(v[1]), 'e')),
          Mask(_mm_or_si128(equal(v[0], '+'), equal(v[0], '-')),
               _mm_or_si128(equal(v[1], '+'), equal(v[1], '-'))),
          Mask(equal(v[0], '-'), equal(v[1], '-'))};
}

}  // namespace sse2
#endif

inline Classes Classify(const Block& block) {
#if defined(__SSE2__)
  return sse2::Classify(block);
#else
  return swar::Classify(block);
#endif
}

// The value of eight digits (each lane 0 to 9), the first lane the most
// significant: pairs, then quadruples, then the whole, each a multiplication.
constexpr uint64_t EightDigitValues(uint64_t lanes) {
  lanes = (lanes * 10) + (lanes >> 8);
  const uint64_t pairs = lanes & 0x000000FF000000FFu;
  const uint64_t pairs2 = (lanes >> 16) & 0x000000FF000000FFu;
  return ((pairs * (100 + (uint64_t{1000000} << 32))) + (pairs2 * (1 + (uint64_t{10000} << 32)))) >>
         32;
}

// The lanes i >= t of a word, for any t: all of them for t <= 0, none for
// t >= 8. (Two shifts, so that none is by 64.)
VETSI_INLINE uint64_t LanesFrom(int t) {
  const int c = std::clamp(t, 0, 8);
  return (~uint64_t{0} << (4 * c)) << (4 * c);
}

// The digit bytes of a word as lanes of 0 to 9 (other lanes are masked off).
inline constexpr uint64_t kZeros = 0x3030303030303030u;

// What a scan finds, as offsets from the text's first byte after its spaces.
struct Number {
  uint32_t digits;     // the first digit or the point
  uint32_t digitsEnd;  // the end of the digits and the point
  uint32_t end;        // the end of the number, its exponent part included
  bool negative;
  uint64_t integer;  // the value of all the digits
  int64_t exponent;  // the written exponent minus the fraction digits
};

// The shape and value of the number at the start of [p, end), p != end,
// where it lies within the first 32 bytes and is of the usual kind: a sign or
// none, 1 to 19 digits with a point among or after them or none, and an
// exponent part of 1 to 4 digits or none. False otherwise; the caller then
// scans it a byte at a time.
//
// The positions from the masks, lane by lane: the sign is lane 0 or none; the
// integer digits run to the first lane after it that is not a digit; a point
// there is passed over and the fraction digits run to the next such lane; an
// "e" there, and a sign after it, start the exponent's digits. A lane past
// the text is zero, no digit, so that every run ends at the text's end at the
// latest; a run that reaches lane 32 of a longer text may go on, and is left
// to the caller.
VETSI_INLINE bool Scan(const unsigned char* p, const unsigned char* end, Number& number) {
  Block block;
  Fill(block, p, end);
  const Classes c = Classify(block);
  // Widened, so that a shift by a position up to 34 is defined; lanes 32 and
  // up are of no class, and no digit.
  const uint64_t nonDigit = ~uint64_t{c.digit};
  const uint64_t points = c.point, es = c.e, signs = c.sign, minuses = c.minus;
  const auto nextNonDigit = [nonDigit](uint32_t i) {
    return i + static_cast<uint32_t>(std::countr_zero(nonDigit >> i));
  };
  const uint32_t signed_ = static_cast<uint32_t>(signs & 1);
  const uint32_t integerEnd = nextNonDigit(signed_);
  const uint32_t point = static_cast<uint32_t>(points >> integerEnd) & 1;
  const uint32_t digitsEnd = nextNonDigit(integerEnd + point);
  const uint32_t hasE = static_cast<uint32_t>(es >> digitsEnd) & 1;
  const uint32_t exponentSigned = hasE & static_cast<uint32_t>(signs >> (digitsEnd + 1));
  const uint32_t exponentStart = digitsEnd + hasE + exponentSigned;
  const uint32_t exponentEnd = nextNonDigit(exponentStart);
  const uint32_t exponentDigits = exponentEnd - exponentStart;
  const uint32_t count = digitsEnd - signed_ - point;
  const uint32_t numberEnd = hasE != 0 ? exponentEnd : digitsEnd;
  // One test of all the conditions, so that the usual number pays one
  // predicted branch.
  const bool usual = (count - 1 < 19) & (hasE == 0 || exponentDigits - 1 < 4) &
                     (numberEnd < kLanes || numberEnd == static_cast<size_t>(end - p));
  if (VETSI_UNLIKELY(!usual)) return false;

  // The digits as one string of 24 lanes ending at digitsEnd: the fraction's
  // lanes from where they stand, the integer part's from one lane further
  // down where a point lies between them.
  const unsigned char* const lanes = block.bytes + kLead;
  const int fraction = static_cast<int>(digitsEnd - integerEnd - point);
  uint64_t integer = 0;
  for (int k = 3; k >= 1; --k) {
    const unsigned char* const at = lanes + digitsEnd - 8 * k;
    const uint64_t fractionLanes = LanesFrom(8 * k - fraction);
    const uint64_t digitLanes = LanesFrom(8 * k - static_cast<int>(count));
    const uint64_t word = ((LoadLanes(at) ^ kZeros) & fractionLanes) |
                          ((LoadLanes(at - point) ^ kZeros) & digitLanes & ~fractionLanes);
    integer = integer * 100000000 + EightDigitValues(word);
  }
  const uint64_t magnitude = EightDigitValues((LoadLanes(lanes + exponentEnd - 8) ^ kZeros) &
                                              LanesFrom(8 - static_cast<int>(exponentDigits)));
  const int64_t exponentNegative = exponentSigned & static_cast<uint32_t>(minuses >> (digitsEnd + 1));
  const int64_t exponent = (static_cast<int64_t>(magnitude) ^ -exponentNegative) + exponentNegative;
  number = {signed_, digitsEnd, numberEnd, (minuses & 1) != 0, integer, exponent - fraction};
  return true;
}

}  // namespace vetsi::shape
