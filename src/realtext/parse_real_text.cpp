// Decimal text to an extended value, with the exact rounding steps of the
// extended format: digits accumulated one multiplication by ten and one
// addition at a time, then scaling by powers of ten from three tables.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "exact_int.h"
#include "powers_of_ten.h"
#include "vetsi/realtext.h"

namespace vetsi {
namespace {

constexpr uint16_t kBias = 16383;

// The exact extended value of a 64-bit integer.
Extended FromInteger(uint64_t n) {
  if (n == 0) return Extended();
  const int shift = std::countl_zero(n);
  return Extended::FromBits(static_cast<uint16_t>(kBias + 63 - shift), n << shift);
}

// v * 10 + digit, one rounded step after the other. While the digits read so
// far fit in 64 bits every one of those steps is exact, so the accumulator is a
// plain integer until the next step would leave 64 bits; from then on it is an
// extended value and each step rounds.
template <typename Unit>
class DigitAccumulator {
 public:
  // Takes the run of digits that starts at `p`; returns where it ends.
  const Unit* TakeRun(const Unit* p, const Unit* end) {
    // Any 19 digits fit in 64 bits (10^19 - 1 < 2^64): no check per digit.
    if constexpr (sizeof(Unit) == 1) {
      while (end - p >= 8 && digits_ <= 11 && EightDigits(p, integer_)) {
        p += 8;
        digits_ += 8;
      }
    }
    for (; p != end && digits_ < 19; ++p, ++digits_) {
      const unsigned digit = static_cast<unsigned>(*p) - '0';
      if (digit > 9) return p;
      integer_ = integer_ * 10 + digit;
    }
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned>(*p) - '0';
      if (digit > 9) return p;
      PushChecked(digit);
    }
    return p;
  }

  Extended Value() const { return extended_ ? value_ : FromInteger(integer_); }

 private:
  void PushChecked(unsigned digit) {
    if (!extended_) {
      if (integer_ <= (UINT64_MAX - digit) / 10) {
        integer_ = integer_ * 10 + digit;
        return;
      }
      value_ = FromInteger(integer_);
      extended_ = true;
    }
    value_ = value_ * PowersOfTen1[1];
    value_ = value_ + FromInteger(digit);
  }

  // When the eight bytes at p are all digits, appends them to n (n * 10^8 plus
  // their value, exact while at most 19 digits are held) and returns true.
  static bool EightDigits(const Unit* p, uint64_t& n) {
    uint64_t bytes;
    std::memcpy(&bytes, p, 8);
    if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
    // A digit byte (0x30..0x39) has the high nibble 3, and so has the byte plus 6.
    const uint64_t high = bytes & 0xF0F0F0F0F0F0F0F0u;
    const uint64_t highPlusSix = (bytes + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u;
    if ((high | (highPlusSix >> 4)) != 0x3333333333333333u) return false;
    // Pairs, then quadruples, then the whole: the first byte is the most
    // significant digit.
    bytes -= 0x3030303030303030u;
    bytes = (bytes * 10) + (bytes >> 8);
    const uint64_t pairs = bytes & 0x000000FF000000FFu;
    const uint64_t pairs2 = (bytes >> 16) & 0x000000FF000000FFu;
    const uint64_t value =
        ((pairs * (100 + (uint64_t{1000000} << 32))) + (pairs2 * (1 + (uint64_t{10000} << 32)))) >>
        32;
    n = n * 100000000 + value;
    return true;
  }

  uint64_t integer_ = 0;
  int digits_ = 0;  // digits held in integer_, up to 19
  Extended value_;
  bool extended_ = false;
};

// Every exponent beyond PowerOfTenLimit plus the longest run of fraction digits
// acts alike; the written exponent saturates well above that, so no digit count
// can overflow it, and the fraction digits are subtracted from its true value.
constexpr int64_t kExponentSaturation = int64_t{1} << 40;

template <typename Unit>
bool IsDigit(Unit unit) {
  return unit >= Unit('0') && unit <= Unit('9');
}

template <typename Unit>
ParsedReal Parse(const Unit* text, size_t length) {
  if (length == 0) return {Extended(), 1};
  size_t i = 0;
  const auto rejectHere = [&i](const DigitAccumulator<Unit>& accumulator) {
    return ParsedReal{accumulator.Value(), static_cast<int>(i + 1)};
  };
  DigitAccumulator<Unit> accumulator;
  while (i < length && text[i] == Unit(' ')) ++i;
  bool negative = false;
  if (i < length && (text[i] == Unit('-') || text[i] == Unit('+'))) {
    negative = text[i] == Unit('-');
    ++i;
  }
  if (i == length) return rejectHere(accumulator);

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
    if (i == length || !IsDigit(text[i])) return rejectHere(accumulator);
    for (; i < length && IsDigit(text[i]); ++i) {
      exponent = std::min(exponent * 10 + int64_t(text[i] - Unit('0')), kExponentSaturation);
    }
    if (exponentNegative) exponent = -exponent;
  }
  if (i != length) return rejectHere(accumulator);

  const int64_t decimalExponent =
      std::clamp(exponent - fractionDigits, -kExponentSaturation, kExponentSaturation);
  // Clamped into 32 bits, every decimal exponent past the limit still acts alike.
  Extended value = ScaleByPowerOfTen(
      accumulator.Value(), static_cast<int32_t>(std::clamp<int64_t>(
                               decimalExponent, -2 * PowerOfTenLimit, 2 * PowerOfTenLimit)));
  // The sign comes last, so "-0" and "-.e5" are negative zeros.
  if (negative) value = -value;
  return {value, 0};
}

// value / power for a power of ten from the tables, rounded as the extended
// division rounds (nearest, ties to even). The 64-bit quotient comes from a
// 128-by-64-bit division done with the entry's precomputed reciprocal: two
// products and at most two corrections, several times faster than a divide
// instruction (Moller and Granlund, "Improved division by invariant integers").
// Operands that are not normal numbers, and quotients outside the normal
// range, go through the general division.
Extended DivideByPower(Extended value, Extended power, uint64_t reciprocal) {
  const int32_t valueExponent = value.BiasedExponent();
  const uint64_t a = value.Significand(), d = power.Significand();
  if (valueExponent == 0 || valueExponent == 0x7FFF || (a >> 63) == 0) return value / power;
  // a * 2^63 / d when a >= d, a * 2^64 / d otherwise: a quotient of 64 bits
  // with its top bit set.
  const uint64_t notBelow = a >= d ? 1 : 0;
  int32_t exponent =
      valueExponent - power.BiasedExponent() + kBias - 1 + static_cast<int32_t>(notBelow);
  const uint64_t hi = a >> notBelow;
  const uint64_t lo = notBelow != 0 ? a << 63 : 0;
  const bits128::U128 product = bits128::Multiply(reciprocal, hi);
  const uint64_t q0 = product.lo + lo;
  uint64_t q = product.hi + hi + (q0 < lo ? 1 : 0) + 1;
  uint64_t r = lo - q * d;
  if (r > q0) {
    --q;
    r += d;
  }
  if (r >= d) {  // rare
    ++q;
    r -= d;
  }
  // The remainder against half the divisor decides the rounding.
  const uint64_t rest = d - r;
  if (r > rest || (r == rest && (q & 1) != 0)) {
    if (++q == 0) {
      q = uint64_t{1} << 63;
      ++exponent;
    }
  }
  if (exponent <= 0 || exponent >= 0x7FFF) return value / power;
  return Extended::FromBits(static_cast<uint16_t>((value.SignExponent() & 0x8000) | exponent), q);
}

}  // namespace

Extended ScaleByPowerOfTen(Extended value, int32_t exponent) {
  if (exponent == 0) return value;
  if (exponent >= PowerOfTenLimit) {
    if (value.IsZero() || value.IsNaN()) return value;
    return Extended::FromBits(static_cast<uint16_t>((value.SignExponent() & 0x8000) | 0x7FFF),
                              0x8000000000000000u);
  }
  if (exponent <= -PowerOfTenLimit) {
    if (value.IsNaN()) return value;
    return Extended::FromBits(static_cast<uint16_t>(value.SignExponent() & 0x8000), 0);
  }
  // Smallest factor first; division for negative exponents, never a
  // multiplication by a reciprocal value, which would round differently. A
  // factor of 10^0 = 1 is exact and left out.
  if (exponent > 0) {
    const uint32_t m = static_cast<uint32_t>(exponent);
    if (m % 32 != 0) value = value * PowersOfTen1[m % 32];
    if ((m / 32) % 16 != 0) value = value * PowersOfTen32[(m / 32) % 16];
    if (m / 512 != 0) value = value * PowersOfTen512[m / 512];
  } else {
    const uint32_t m = static_cast<uint32_t>(-exponent);
    if (m % 32 != 0)
      value = DivideByPower(value, PowersOfTen1[m % 32], PowersOfTen1Reciprocal[m % 32]);
    if ((m / 32) % 16 != 0) {
      value = DivideByPower(value, PowersOfTen32[(m / 32) % 16],
                            PowersOfTen32Reciprocal[(m / 32) % 16]);
    }
    if (m / 512 != 0) {
      value = DivideByPower(value, PowersOfTen512[m / 512], PowersOfTen512Reciprocal[m / 512]);
    }
  }
  return value;
}

ParsedReal ParseRealText(std::u16string_view text) { return Parse(text.data(), text.size()); }

ParsedReal ParseRealText(std::string_view text) {
  // Bytes compare as unsigned codes, so a byte of 128 or more is never a
  // character of the syntax.
  return Parse(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

ParsedDouble ParseRealTextToDouble(std::u16string_view text) {
  const ParsedReal parsed = ParseRealText(text);
  return {parsed.value.ToDouble(), parsed.position};
}

ParsedDouble ParseRealTextToDouble(std::string_view text) {
  const ParsedReal parsed = ParseRealText(text);
  return {parsed.value.ToDouble(), parsed.position};
}

}  // namespace vetsi
