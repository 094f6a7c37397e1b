// Decimal text to an extended value, with the exact rounding steps of the
// extended format: digits accumulated one multiplication by ten and one
// addition at a time, then scaling by powers of ten from three tables.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "powers_of_ten.h"
#include "scale_steps.h"
#include "vetsi/realtext.h"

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

// The digits accumulated so far, v * 10 + digit one rounded step after the
// other. While the digits read so far fit in 64 bits every one of those steps
// is exact, so the accumulator is a plain integer until the next step would
// leave 64 bits; from then on it is an extended value and each step rounds.
struct DigitState {
  uint64_t integer = 0;
  int digits = 0;  // digits held in `integer`, counted up to 19
  bool extended = false;
  Extended value;  // once `extended`

  Extended Value() const { return extended ? value : FromInteger(integer); }

  // Takes the run of digits that starts at `p`; returns where it ends.
  template <typename Unit>
  const Unit* TakeRun(const Unit* p, const Unit* end) {
    // Any 19 digits fit in 64 bits (10^19 - 1 < 2^64): no check per digit.
    uint64_t n = integer;
    int count = digits;
    if constexpr (sizeof(Unit) == 1) {
      // Eight bytes at a time: the digits that start the word, up to the first
      // byte that is not one, converted together. A run ends inside a word
      // without a branch on each digit.
      while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        const int taken = LeadingDigitBytes(word);
        if (count + taken > 19) break;
        if (taken == 8) {
          n = n * 100000000 + EightDigitsValue(word);
        } else if (taken > 0) {
          // Shift the digits to the end of the word behind "0" bytes.
          const int gap = 8 * (8 - taken);
          n = n * kPowersOfTen[taken] +
              EightDigitsValue((word << gap) | (0x3030303030303030u >> (64 - gap)));
        }
        p += taken;
        count += taken;
        if (taken < 8) {
          integer = n;
          digits = count;
          return p;
        }
      }
    }
    for (; p != end && count < 19; ++p, ++count) {
      const unsigned digit = static_cast<unsigned>(*p) - '0';
      if (digit > 9) break;
      n = n * 10 + digit;
    }
    integer = n;
    digits = count;
    if (count < 19) return p;
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned>(*p) - '0';
      if (digit > 9) return p;
      PushChecked(digit);
    }
    return p;
  }

  void PushChecked(unsigned digit) {
    if (!extended) {
      if (integer <= (UINT64_MAX - digit) / 10) {
        integer = integer * 10 + digit;
        return;
      }
      value = FromInteger(integer);
      extended = true;
    }
    value = value * PowersOfTen1[1];
    value = value + FromInteger(digit);
  }

  static constexpr uint64_t kPowersOfTen[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

  // How many of the bytes of `word`, taken in text order from its low end,
  // are digits before the first that is not.
  static int LeadingDigitBytes(uint64_t word) {
    // A digit byte (0x30..0x39) has the high nibble 3, and so has the byte
    // plus 6; the sum's carries only cross bytes above a non-digit.
    const uint64_t high = (word & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u;
    const uint64_t highPlusSix =
        ((word + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u) ^ 0x3030303030303030u;
    const uint64_t notDigit = high | highPlusSix;
    return notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
  }

  // The value of eight digit bytes, the first byte the most significant:
  // pairs, then quadruples, then the whole.
  static uint64_t EightDigitsValue(uint64_t word) {
    word -= 0x3030303030303030u;
    word = (word * 10) + (word >> 8);
    const uint64_t pairs = word & 0x000000FF000000FFu;
    const uint64_t pairs2 = (word >> 16) & 0x000000FF000000FFu;
    return ((pairs * (100 + (uint64_t{1000000} << 32))) +
            (pairs2 * (1 + (uint64_t{10000} << 32)))) >>
           32;
  }
};

// Every exponent beyond PowerOfTenLimit plus the longest run of fraction digits
// acts alike; the written exponent saturates well above that, so no digit count
// can overflow it, and the fraction digits are subtracted from its true value.
constexpr int64_t kExponentSaturation = int64_t{1} << 40;

template <typename Unit>
bool IsDigit(Unit unit) {
  return unit >= Unit('0') && unit <= Unit('9');
}

// What the syntax pass finds: the accumulated digits, the sign, the decimal
// exponent (clamped into 32 bits: every one past the limit acts alike), and the
// rejection position (0 for a number).
struct Scan {
  DigitState digits;
  bool negative = false;
  int32_t exponent = 0;
  int position = 0;
};

template <typename Unit>
VETSI_INLINE Scan ScanText(const Unit* text, size_t length) {
  Scan scan;
  if (length == 0) {
    scan.position = 1;
    return scan;
  }
  size_t i = 0;
  DigitState& accumulator = scan.digits;
  const auto rejectHere = [&]() {
    scan.position = static_cast<int>(i + 1);
    return scan;
  };
  while (i < length && text[i] == Unit(' ')) ++i;
  if (i < length && (text[i] == Unit('-') || text[i] == Unit('+'))) {
    scan.negative = text[i] == Unit('-');
    ++i;
  }
  if (i == length) return rejectHere();

  const Unit* const end = text + length;
  i = static_cast<size_t>(accumulator.TakeRun(text + i, end) - text);
  int64_t fractionDigits = 0;
  if (i < length && text[i] == Unit('.')) {
    const size_t first = i + 1;
    i = static_cast<size_t>(accumulator.TakeRun(text + first, end) - text);
    fractionDigits = static_cast<int64_t>(i - first);
  }
  int64_t exponent = 0;
  if (i < length && (text[i] == Unit('E') || text[i] == Unit('e'))) {
    ++i;
    bool exponentNegative = false;
    if (i < length && (text[i] == Unit('-') || text[i] == Unit('+'))) {
      exponentNegative = text[i] == Unit('-');
      ++i;
    }
    if (i == length || !IsDigit(text[i])) return rejectHere();
    for (; i < length && IsDigit(text[i]); ++i) {
      exponent = std::min(exponent * 10 + int64_t(text[i] - Unit('0')), kExponentSaturation);
    }
    if (exponentNegative) exponent = -exponent;
  }
  if (i != length) return rejectHere();
  scan.exponent = static_cast<int32_t>(
      std::clamp<int64_t>(exponent - fractionDigits, -2 * PowerOfTenLimit, 2 * PowerOfTenLimit));
  return scan;
}

// The scaled and signed value of a number's scan.
Extended ValueOf(const Scan& scan) {
  Extended value = ScaleByPowerOfTen(scan.digits.Value(), scan.exponent);
  // The sign comes last, so "-0" and "-.e5" are negative zeros.
  return scan.negative ? -value : value;
}

// The double that a number's value is stored as, computed on the integers
// when the digits fit in 64 bits: the table steps, then the store's rounding
// to 53 bits. Returns false (and the general path takes over) where the
// extended value would leave the normal range, or the double would be
// subnormal or overflow.
VETSI_INLINE bool IntegerScaledToDouble(uint64_t n, int32_t exponent, bool negative, double& out) {
  if (n == 0) {
    out = negative ? -0.0 : 0.0;
    return true;
  }
  if (exponent >= PowerOfTenLimit || exponent <= -PowerOfTenLimit) return false;
  core::Unpacked x = UnpackInteger(n);
  if (exponent != 0) x = steps::ScaleSteps(x, exponent);
  // Within the double's normal range the extended value is normal too, so
  // it is the value that the store rounds (a store that rounds up to 2^1024
  // raises the overflow there, as it does for the extended value).
  const int32_t doubleExponent = core::DoubleExponent(x.exponent);
  if (doubleExponent < 1 || doubleExponent > 0x7FE) return false;
  out = core::RoundToDouble(negative, doubleExponent, x.significand);
  return true;
}

// The usual number in one pass: at most 19 digits (their value a plain
// integer, every accumulation step exact), a short exponent, nothing after it.
// Gives the digits' integer, the decimal exponent and the sign; false sends
// the text to the full scan (more digits, long exponents, rejections), which
// finds the same values for every text taken here.
template <typename Unit>
VETSI_INLINE bool ScanShortNumber(const Unit* p, const Unit* end, uint64_t& integer,
                                  int32_t& exponent, bool& negative) {
  while (p != end && *p == Unit(' ')) ++p;
  negative = false;
  if (p != end && (*p == Unit('-') || *p == Unit('+'))) {
    negative = *p == Unit('-');
    ++p;
  }
  if (p == end) return false;
  uint64_t n = 0;
  const Unit* const digitsStart = p;
  // Eight digits at a time while whole words of them remain; a run longer than
  // 19 digits may wrap `n`, but is refused by its count below.
  const auto takeRun = [&] {
    if constexpr (sizeof(Unit) == 1) {
      while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        if (DigitState::LeadingDigitBytes(word) != 8) break;
        n = n * 100000000 + DigitState::EightDigitsValue(word);
        p += 8;
      }
    }
    for (unsigned digit; p != end && (digit = static_cast<unsigned>(*p) - '0') <= 9; ++p) {
      n = n * 10 + digit;
    }
  };
  takeRun();
  int32_t fractionDigits = 0;
  if (p != end && *p == Unit('.')) {
    const Unit* const first = ++p;
    takeRun();
    fractionDigits = static_cast<int32_t>(p - first);
    if (p - digitsStart > 20) return false;  // the point counted: 19 digits
  } else if (p - digitsStart > 19) {
    return false;
  }
  int32_t written = 0;
  if (p != end && (*p == Unit('e') || *p == Unit('E'))) {
    ++p;
    bool exponentNegative = false;
    if (p != end && (*p == Unit('-') || *p == Unit('+'))) {
      exponentNegative = *p == Unit('-');
      ++p;
    }
    const Unit* const first = p;
    // Unsigned: a run longer than four digits may wrap, but is refused below.
    uint32_t magnitude = 0;
    for (unsigned digit; p != end && (digit = static_cast<unsigned>(*p) - '0') <= 9; ++p) {
      magnitude = magnitude * 10 + digit;
    }
    if (p == first || p - first > 4) return false;
    written = static_cast<int32_t>(magnitude);
    if (exponentNegative) written = -written;
  }
  if (p != end) return false;
  integer = n;
  exponent = written - fractionDigits;
  return true;
}

// The extended value of a number's integer and decimal exponent when the
// digits fit in 64 bits and the result stays normal: the table steps on the
// integers, then the sign. Returns false where the general path must take over
// (a subnormal result, or one beyond the range, which raises there).
VETSI_INLINE bool IntegerScaledToExtended(uint64_t n, int32_t exponent, bool negative,
                                          Extended& out) {
  if (n == 0) {
    out = negative ? -Extended() : Extended();
    return true;
  }
  if (exponent >= PowerOfTenLimit || exponent <= -PowerOfTenLimit) return false;
  core::Unpacked x = UnpackInteger(n);
  if (exponent != 0) x = steps::ScaleSteps(x, exponent);
  if (!core::InNormalRange(x.exponent)) return false;
  out = core::Pack(negative, x);
  return true;
}

template <typename Unit>
[[gnu::noinline]] ParsedReal ParseAnyUnits(const Unit* text, size_t length) {
  const Scan scan = ScanText(text, length);
  if (scan.position != 0) return {scan.digits.Value(), scan.position};
  return {ValueOf(scan), 0};
}

template <typename Unit>
VETSI_INLINE ParsedReal ParseUnits(const Unit* text, size_t length) {
  uint64_t integer;
  int32_t exponent;
  bool negative;
  Extended value;
  if (ScanShortNumber(text, text + length, integer, exponent, negative) &&
      IntegerScaledToExtended(integer, exponent, negative, value)) {
    return {value, 0};
  }
  return ParseAnyUnits(text, length);
}

// Kept out of line: the usual number's path then needs no stack frame of its own.
template <typename Unit>
[[gnu::noinline]] ParsedDouble ParseAnyUnitsToDouble(const Unit* text, size_t length) {
  const Scan scan = ScanText(text, length);
  if (scan.position != 0) return {scan.digits.Value().ToDouble(), scan.position};
  double value;
  if (!scan.digits.extended &&
      IntegerScaledToDouble(scan.digits.integer, scan.exponent, scan.negative, value)) {
    return {value, 0};
  }
  return {ValueOf(scan).ToDouble(), 0};
}

}  // namespace

Extended ScaleByPowerOfTen(Extended value, int32_t exponent) {
  if (exponent == 0) return value;
  if (exponent >= PowerOfTenLimit) {
    if (value.IsZero() || value.IsNaN()) return value;
    return Extended::FromBits(core::SignWord(value.SignBit()) | core::kMaxExponent,
                              core::kIntegerBit);
  }
  if (exponent <= -PowerOfTenLimit) {
    if (value.IsNaN()) return value;
    return Extended::FromBits(core::SignWord(value.SignBit()), 0);
  }
  // Smallest factor first; division for negative exponents, never a
  // multiplication by a reciprocal value, which would round differently. A
  // factor of 10^0 = 1 is exact and left out. Normal values whose result stays
  // normal take the steps on integers; the rest (subnormal operands or
  // results, overflow, NaNs and infinities) the extended operations.
  if (core::IsNormal(value)) {
    const core::Unpacked x =
        steps::ScaleSteps({value.BiasedExponent(), value.Significand()}, exponent);
    if (core::InNormalRange(x.exponent)) return core::Pack(value.SignBit(), x);
  }
  const bool divide = exponent < 0;
  const uint32_t m = static_cast<uint32_t>(divide ? -exponent : exponent);
  const auto step = [divide](Extended v, const Extended& power) {
    return divide ? v / power : v * power;
  };
  if (m % 32 != 0) value = step(value, PowersOfTen1[m % 32]);
  if ((m / 32) % 16 != 0) value = step(value, PowersOfTen32[(m / 32) % 16]);
  if (m / 512 != 0) value = step(value, PowersOfTen512[m / 512]);
  return value;
}

ParsedReal ParseRealText(std::u16string_view text) { return ParseUnits(text.data(), text.size()); }

// Bytes compare as unsigned codes, so a byte of 128 or more is never a
// character of the syntax.
ParsedReal ParseRealText(std::string_view text) {
  return ParseUnits(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

template <typename Unit>
VETSI_INLINE ParsedDouble ParseUnitsToDouble(const Unit* text, size_t length) {
  uint64_t integer;
  int32_t exponent;
  bool negative;
  double value;
  if (ScanShortNumber(text, text + length, integer, exponent, negative) &&
      IntegerScaledToDouble(integer, exponent, negative, value)) {
    return {value, 0};
  }
  return ParseAnyUnitsToDouble(text, length);
}

ParsedDouble ParseRealTextToDouble(std::u16string_view text) {
  return ParseUnitsToDouble(text.data(), text.size());
}

ParsedDouble ParseRealTextToDouble(std::string_view text) {
  return ParseUnitsToDouble(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace vetsi
