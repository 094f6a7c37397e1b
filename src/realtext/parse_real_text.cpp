// Decimal text to an extended value, with the exact rounding steps of the
// extended format: digits accumulated one multiplication by ten and one
// addition at a time, then scaling by powers of ten from three tables.
#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "decimal_steps.h"
#include "powers_of_ten.h"
#include "scale_steps.h"
#include "vetsi/realtext.h"
#include "whole_text.h"

namespace vetsi {
namespace {

using core::kBias;

// A nonzero 64-bit integer, unpacked exactly.
core::Unpacked UnpackInteger(uint64_t n) {
  assert(n != 0);
  const int shift = std::countl_zero(n);
  return {kBias + 63 - shift, n << shift};
}

// The exact extended value of a 64-bit integer.
Extended FromInteger(uint64_t n) {
  return n == 0 ? Extended() : core::Pack(false, UnpackInteger(n));
}

// The digits of a number taken one at a time, v * 10 + digit with each step
// rounded. While the digits read so far fit in 64 bits every one of those
// steps is exact, so the accumulator is a plain integer until the next step
// would leave 64 bits; from then on it is an unpacked extended value and each
// step rounds as the operators do. Its exponent is not bounded: the value only
// grows, so once it lies beyond the extended range a step has overflowed,
// where the operators would raise EOverflow, and the accumulation stops.
class Accumulator {
 public:
  explicit Accumulator(uint64_t integer = 0) : integer_(integer) {}
  void Push(unsigned digit) {
    if (!extended_) {
      if (integer_ <= (UINT64_MAX - digit) / 10) {
        integer_ = integer_ * 10 + digit;
        return;
      }
      x_ = UnpackInteger(integer_);
      extended_ = true;
    }
    x_ = core::RoundSignificand(core::Multiply(x_, core::UnpackNormal(PowersOfTen1[1])));
    // Adding 0 leaves the value as it is.
    if (digit != 0) x_ = core::RoundSignificand(core::AddMagnitudes(x_, UnpackInteger(digit)));
  }
  bool Overflowed() const { return extended_ && x_.exponent > core::kMaxExponent - 1; }
  // The value; an infinity once it has overflowed.
  Extended Value() const {
    if (!extended_) return FromInteger(integer_);
    if (Overflowed()) return Extended::FromBits(core::kMaxExponent, core::kIntegerBit);
    return core::Pack(false, x_);
  }

 private:
  uint64_t integer_ = 0;
  bool extended_ = false;
  core::Unpacked x_{};
};

// The value of eight digit values (bytes of 0 to 9), the first byte the most
// significant: pairs, then quadruples, then the whole.
constexpr uint64_t EightDigitValues(uint64_t digits) {
  digits = (digits * 10) + (digits >> 8);
  const uint64_t pairs = digits & 0x000000FF000000FFu;
  const uint64_t pairs2 = (digits >> 16) & 0x000000FF000000FFu;
  return ((pairs * (100 + (uint64_t{1000000} << 32))) + (pairs2 * (1 + (uint64_t{10000} << 32)))) >>
         32;
}

constexpr uint64_t kZeros = 0x3030303030303030u;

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
        // A point where the run ends, and digits after it to the word's end:
        // the integer's digits move up one byte over the point, a "0" comes in
        // below them, and the word is eight digits, valued at once. The
        // fraction then goes on at the next word, whose place does not depend
        // on where the point was.
        const uint64_t integerBytes = (uint64_t{1} << (8 * count)) - 1;
        const uint64_t squeezed =
            ((word & integerBytes) << 8) | (word & ~((integerBytes << 8) | 0xFF)) | '0';
        if (((word >> (8 * count)) & 0xFF) == '.' && NonDigitMarks(squeezed) == 0) {
          n = n * 10000000 + EightDigitValues(squeezed - kZeros);
          *point = p + count;
          // Eight bytes or more lie between `p` and `end`: `p` stands for the
          // text's start.
          return TakeDigits(p, p + 8, end, n);
        }
      }
      n = TakeLeadingDigits(word, count, n);
      return p + count;
    }
    n = n * 100000000 + EightDigitValues(word - kZeros);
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

// Every exponent beyond PowerOfTenLimit plus the longest run of fraction digits
// acts alike; the written exponent saturates well above that, so no digit count
// can overflow it, and the fraction digits are subtracted from its true value.
constexpr uint64_t kExponentSaturation = uint64_t{1} << 40;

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

// The digits of a span (a point among them passed over) taken together as one
// whole number, as the accumulation rounds it; stops once it has overflowed.
template <typename Unit>
Accumulator AccumulateDigits(const Unit* p, const Unit* end) {
  Accumulator accumulator;
  for (; p != end && !accumulator.Overflowed(); ++p) {
    if (*p != Unit('.')) accumulator.Push(static_cast<unsigned>(*p - Unit('0')));
  }
  return accumulator;
}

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
  if (p != end && (*p == Unit('e') || *p == Unit('E'))) {
    ++p;
    bool exponentNegative = false;
    if (p != end) p = TakeSign(p, exponentNegative);
    const Unit* const first = p;
    // Unsigned: a run too long for it may wrap, and is then read again.
    uint64_t magnitude = 0;
    p = TakeDigitBytes(p, end, magnitude);
    if (p == first) {
      scan.stop = p;
      return;
    }
    if (p - first > 12) magnitude = LongExponent(first, p);
    scan.exponent +=
        exponentNegative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    scan.numberEnd = p;
  }
  scan.stop = p;
}

// Whether the text starts with a number: where it ends after its spaces and
// sign, the digits' start is null as well.
template <typename Unit>
VETSI_INLINE bool HasNumber(const Scan<Unit>& scan) {
  return scan.numberEnd != scan.digits;
}

// A conversion's value, or `overflow` where the throwing calls raise
// EOverflow (the value is then not set).
template <typename T>
struct Outcome {
  T value;
  bool overflow;
};

// The scaled and signed value of a number's digits, without raising. The
// digits are finite and not subnormal, so the scaling raises only for a
// product beyond the range, and the operators, where they take over, raise
// nothing.
Outcome<Extended> ValueOf(const Accumulator& digits, int64_t exponent, bool negative) {
  if (digits.Overflowed()) return {Extended(), true};
  // Past the limit every exponent acts alike: clamped into 32 bits.
  const int32_t clamped =
      static_cast<int32_t>(std::clamp<int64_t>(exponent, -PowerOfTenLimit, PowerOfTenLimit));
  Extended value;
  const steps::Scaled scaled = steps::ScaleQuietly(digits.Value(), clamped, value);
  if (scaled == steps::Scaled::kOverflow) return {Extended(), true};
  if (scaled == steps::Scaled::kByOperators)
    value = steps::ScaleByOperators(digits.Value(), clamped);
  // The sign comes last, so "-0" and "-.e5" are negative zeros.
  return {negative ? -value : value, false};
}

// The digits of a number as one whole number.
template <typename Unit>
VETSI_INLINE Accumulator DigitsOf(const Scan<Unit>& scan) {
  return scan.manyDigits ? AccumulateDigits(scan.digits, scan.digitsEnd)
                         : Accumulator(scan.integer);
}

// The last division step of a scaling, x / d for a table entry d, and the
// store into a double: the quotient Q rounded to 64 bits, then to 53, decided
// from an estimate of Q where the estimate proves it; false where it does not
// (about one quotient in 700) or the double would not be normal, and the steps
// decide.
//
// With the dividend U = (hi:lo) (AlignDividend: hi < d, lo = 0 or 2^63) and
// d * (2^64 + reciprocal) = 2^128 - 1 - r (0 <= r < d), the estimate is
// q = floor((hi * (2^64 + reciprocal) + lo) / 2^64), and
//   U / d - (hi * (2^64 + reciprocal) + lo) / 2^64
//     = lo * (2^64 - d) / (d * 2^64) + hi * (1 + r) / (d * 2^64),
// where the first term is at most lo / 2^64 <= 1/2 (d >= 2^63) and the second
// below 1 (hi < d, 1 + r <= d). So Q = U / d lies in [q, q + 2.5), and its
// 64-bit rounding, never a tie (DivideRounded), is q, q + 1 or q + 2. With L
// the low 11 bits of q, the bits that the store drops: where L <= 0x3FD all
// three lie below the double midpoint above q's kept part and round down to
// it; where L >= 0x401 all three lie above that midpoint and below the next
// one, and round up. Only L = 0x3FE to 0x400 is left to the steps. (q >= 2^63
// - 2: its top bit may be clear only where L = 0x7FE or 0x7FF, which round up
// to 2^52 in the kept bits, the value 2^63 that Q rounds to.) A quotient only
// shrinks, and x is at most 2^64, so the double never overflows.
VETSI_INLINE bool QuotientToDouble(core::Unpacked x, const Extended& power, uint64_t reciprocal,
                                   bool negative, double& out) {
  const core::Dividend u = core::AlignDividend(x, core::UnpackNormal(power));
  const uint64_t q = wide::EstimateQuotient(u.hi, u.lo, reciprocal);
  assert(wide::Divide(u.hi, u.lo, power.Significand()).quotient - q <= 2);
  const int32_t doubleExponent = core::DoubleExponent(u.exponent);
  if (VETSI_UNLIKELY(((q - 0x3FE) & 0x7FF) <= 2 || doubleExponent < 1)) return false;
  assert(doubleExponent < core::kDoubleMaxFinite);
  // Bit 10 of q is the rounding: L >= 0x401 up, L <= 0x3FD down.
  const uint64_t rounded = ((q >> 10) + 1) >> 1;
  out = core::SignedDouble(negative, (static_cast<uint64_t>(doubleExponent - 1) << 52) + rounded);
  return true;
}

// n / 10^m stored as a double for 0 < m < 512, as far as QuotientToDouble
// decides it: the steps by 10^(m % 32) and 10^(m - m % 32), the last one
// with the store.
VETSI_INLINE bool DividedToDouble(uint64_t n, uint32_t m, bool negative, double& out) {
  assert(n != 0 && m >= 1 && m < 512);
  core::Unpacked x = UnpackInteger(n);
  const uint32_t low = m % 32, high = m / 32;
  if (high == 0)
    return QuotientToDouble(x, PowersOfTen1[low], PowersOfTen1Reciprocal[low], negative, out);
  if (low != 0) {
    x = core::DivideRounded(x, core::UnpackNormal(PowersOfTen1[low]), PowersOfTen1Reciprocal[low]);
  }
  return QuotientToDouble(x, PowersOfTen32[high], PowersOfTen32Reciprocal[high], negative, out);
}

// How far the integer path takes a number to its double.
enum class Stored : uint8_t { kDone, kOverflow, kGeneral };

// The double that a number's value is stored as, computed on the integers
// when the digits fit in 64 bits: the table steps, then the store's rounding
// to 53 bits. A value at 2^1024 or beyond overflows, in the scaling or in the
// store. The general path takes over where the extended value would be
// subnormal, the double would be, or the exponent is past the tables.
VETSI_INLINE Stored IntegerScaledToDouble(uint64_t n, int64_t exponent, bool negative,
                                          double& out) {
  if (n == 0) {
    out = negative ? -0.0 : 0.0;
    return Stored::kDone;
  }
  if (exponent < 0 && exponent > -512 &&
      DividedToDouble(n, static_cast<uint32_t>(-exponent), negative, out)) {
    return Stored::kDone;
  }
  if (exponent >= PowerOfTenLimit || exponent <= -PowerOfTenLimit) return Stored::kGeneral;
  core::Unpacked x = UnpackInteger(n);
  if (exponent != 0) x = steps::ScaleSteps(x, static_cast<int32_t>(exponent));
  // Within the double's normal range the extended value is normal too, so
  // it is the value that the store rounds. The steps only grow a product, and
  // only shrink a quotient, so a result at 2^1024 or beyond either left the
  // extended range at some step or is a value that the store cannot take:
  // both overflow.
  const int32_t doubleExponent = core::DoubleExponent(x.exponent);
  if (VETSI_UNLIKELY(static_cast<uint32_t>(doubleExponent - 1) >= core::kDoubleMaxFinite)) {
    return doubleExponent > 0 ? Stored::kOverflow : Stored::kGeneral;
  }
  const uint64_t bits = core::RoundedDoubleBits(doubleExponent, x.significand);
  if (core::DoubleOverflows(bits)) return Stored::kOverflow;
  out = core::SignedDouble(negative, bits);
  return Stored::kDone;
}

// What the integer path leaves: more digits, results outside the normal
// double range; the digits are accumulated again from their span. Out of
// line, with its arguments in registers: the usual number's path keeps the
// scan out of memory.
template <typename Unit>
VETSI_NOINLINE Outcome<double> OtherToDouble(const Unit* digits, const Unit* digitsEnd,
                                             int64_t exponent, bool negative) {
  const Outcome<Extended> value = ValueOf(AccumulateDigits(digits, digitsEnd), exponent, negative);
  if (value.overflow) return {0, true};
  const core::StoredDouble stored = core::StoreDouble(value.value);
  return {stored.value, stored.overflow};
}

// The double of a number's value, as the reading and the store make it,
// without raising.
template <typename Unit>
VETSI_INLINE Outcome<double> NumberToDouble(const Scan<Unit>& scan) {
  if (!scan.manyDigits) {
    double value;
    const Stored stored = IntegerScaledToDouble(scan.integer, scan.exponent, scan.negative, value);
    if (VETSI_LIKELY(stored == Stored::kDone)) return {value, false};
    if (stored == Stored::kOverflow) return {0, true};
  }
  return OtherToDouble(scan.digits, scan.digitsEnd, scan.exponent, scan.negative);
}

// The 1-based position of the unit at `stop`, exact at any length.
template <typename Unit>
VETSI_INLINE uint64_t PositionOf(const Unit* text, const Unit* stop) {
  return static_cast<uint64_t>(stop - text) + 1;
}

// A position as the whole-text calls report it, in an int. A text of 2^31
// units or more can break beyond what an int holds; its position is then the
// largest int, still not 0, so that a rejected text is never taken for a
// number. The exact place is from_chars's ptr, or the C interface's
// VETSI_TEXT_TOO_LONG.
VETSI_INLINE int ReportedPosition(uint64_t position) {
  constexpr auto kLargest = static_cast<uint64_t>(std::numeric_limits<int>::max());
  return static_cast<int>(position < kLargest ? position : kLargest);
}

// The accumulator of a rejected text: its digits as one whole number,
// neither scaled nor signed, and the 1-based position of the unit at which it
// breaks the syntax. No rejected text raises: digits beyond the range give an
// infinity. Out of line, with its arguments in registers, so that the scan
// stays out of memory.
template <typename Unit>
VETSI_NOINLINE ParsedReal Rejected(const Unit* text, const Unit* digits, const Unit* digitsEnd,
                                   const Unit* stop) {
  return {AccumulateDigits(digits, digitsEnd).Value(), ReportedPosition(PositionOf(text, stop))};
}

template <typename Unit>
ParsedReal ParseUnits(const Unit* text, size_t length) {
  // Rejected at once: an empty text may have no address, and its end would
  // then be the null that marks "no number".
  if (length == 0) return {Extended(), 1};
  Scan<Unit> scan;
  ScanNumber(text, text + length, scan);
  if (scan.numberEnd != text + length) {
    return Rejected(text, scan.digits, scan.digitsEnd, scan.stop);
  }
  const Outcome<Extended> value = ValueOf(DigitsOf(scan), scan.exponent, scan.negative);
  if (value.overflow) core::RaiseOverflow();
  return {value.value, 0};
}

// The same as a double: one beyond the double range is an infinity.
template <typename Unit>
VETSI_NOINLINE ParsedDouble RejectedToDouble(const Unit* text, const Unit* digits,
                                             const Unit* digitsEnd, const Unit* stop) {
  const ParsedReal rejected = Rejected(text, digits, digitsEnd, stop);
  const core::StoredDouble stored = core::StoreDouble(rejected.value);
  return {stored.overflow ? std::numeric_limits<double>::infinity() : stored.value,
          rejected.position};
}

template <typename Unit>
VETSI_INLINE ParsedDouble ParseUnitsToDouble(const Unit* text, size_t length) {
  // Rejected at once: an empty text may have no address, and its end would
  // then be the null that marks "no number".
  if (VETSI_UNLIKELY(length == 0)) return {0, 1};
  Scan<Unit> scan;
  ScanNumber(text, text + length, scan);
  if (VETSI_LIKELY(scan.numberEnd == text + length)) {
    const Outcome<double> value = NumberToDouble(scan);
    if (value.overflow) core::RaiseOverflow();
    return {value.value, 0};
  }
  return RejectedToDouble(text, scan.digits, scan.digitsEnd, scan.stop);
}

}  // namespace

detail::DoubleRead detail::ReadDouble(const char* first, const char* last) noexcept {
  const auto* const text = reinterpret_cast<const unsigned char*>(first);
  Scan<unsigned char> scan;
  ScanNumber(text, text + (last - first), scan);
  if (!HasNumber(scan)) return {0, 1};
  const uint64_t read = static_cast<uint64_t>(scan.numberEnd - text) << 2;
  const Outcome<double> outcome = NumberToDouble(scan);
  return {outcome.value, read | (outcome.overflow ? 2 : 0)};
}

std::from_chars_result from_chars(const char* first, const char* last, Extended& value) noexcept {
  const auto* const text = reinterpret_cast<const unsigned char*>(first);
  Scan<unsigned char> scan;
  ScanNumber(text, text + (last - first), scan);
  if (!HasNumber(scan)) return {first, std::errc::invalid_argument};
  const char* const ptr = first + (scan.numberEnd - text);
  const Outcome<Extended> outcome = ValueOf(DigitsOf(scan), scan.exponent, scan.negative);
  if (outcome.overflow) return {ptr, std::errc::result_out_of_range};
  value = outcome.value;
  return {ptr, std::errc()};
}

// The extended reading, then the store into a float.
std::from_chars_result from_chars(const char* first, const char* last, float& value) noexcept {
  Extended wide;
  const std::from_chars_result read = from_chars(first, last, wide);
  if (read.ec != std::errc()) return read;
  const core::StoredBits stored = core::Store<core::kSingle>(wide);
  if (stored.overflow) return {read.ptr, std::errc::result_out_of_range};
  value = BitCast<float>(static_cast<uint32_t>(stored.bits));
  return read;
}

namespace {

// The whole-text readings without raising. One scan: a rejected text's
// accumulator, which only the C++ calls report, is not computed.
template <typename Unit>
internal::WholeRead<Extended> ReadWholeExtended(const Unit* text, size_t length) {
  if (length == 0) return {Extended(), 1, false};
  Scan<Unit> scan;
  ScanNumber(text, text + length, scan);
  if (scan.numberEnd != text + length) return {Extended(), PositionOf(text, scan.stop), false};
  const Outcome<Extended> value = ValueOf(DigitsOf(scan), scan.exponent, scan.negative);
  return {value.value, 0, value.overflow};
}

template <typename Unit>
internal::WholeRead<double> ReadWholeDouble(const Unit* text, size_t length) {
  if (VETSI_UNLIKELY(length == 0)) return {0, 1, false};
  Scan<Unit> scan;
  ScanNumber(text, text + length, scan);
  if (VETSI_UNLIKELY(scan.numberEnd != text + length)) {
    return {0, PositionOf(text, scan.stop), false};
  }
  const Outcome<double> value = NumberToDouble(scan);
  return {value.value, 0, value.overflow};
}

template <typename Unit>
internal::WholeRead<float> ReadWholeFloat(const Unit* text, size_t length) {
  const internal::WholeRead<Extended> read = ReadWholeExtended(text, length);
  if (read.position != 0 || read.overflow) return {0, read.position, read.overflow};
  const core::StoredBits stored = core::Store<core::kSingle>(read.value);
  return {BitCast<float>(static_cast<uint32_t>(stored.bits)), 0, stored.overflow};
}

const unsigned char* Bytes(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

}  // namespace

internal::WholeRead<Extended> internal::ReadExtended(const char* text, size_t length) noexcept {
  return ReadWholeExtended(Bytes(text), length);
}
internal::WholeRead<Extended> internal::ReadExtended(const char16_t* text, size_t length) noexcept {
  return ReadWholeExtended(text, length);
}
internal::WholeRead<double> internal::ReadDouble(const char* text, size_t length) noexcept {
  return ReadWholeDouble(Bytes(text), length);
}
internal::WholeRead<double> internal::ReadDouble(const char16_t* text, size_t length) noexcept {
  return ReadWholeDouble(text, length);
}
internal::WholeRead<float> internal::ReadFloat(const char* text, size_t length) noexcept {
  return ReadWholeFloat(Bytes(text), length);
}
internal::WholeRead<float> internal::ReadFloat(const char16_t* text, size_t length) noexcept {
  return ReadWholeFloat(text, length);
}
Extended internal::FromInteger(uint64_t n) noexcept { return vetsi::FromInteger(n); }

ParsedReal ParseRealText(std::u16string_view text) { return ParseUnits(text.data(), text.size()); }

// Bytes compare as unsigned codes, so a byte of 128 or more is never a
// character of the syntax.
ParsedReal ParseRealText(std::string_view text) {
  return ParseUnits(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

ParsedDouble ParseRealTextToDouble(std::u16string_view text) {
  return ParseUnitsToDouble(text.data(), text.size());
}

ParsedDouble ParseRealTextToDouble(std::string_view text) {
  return ParseUnitsToDouble(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace vetsi
