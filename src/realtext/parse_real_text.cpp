// Decimal text to an extended value, with the exact rounding steps of the
// extended format: digits accumulated one multiplication by ten and one
// addition at a time, then scaling by powers of ten from three tables.
#include <algorithm>
#include <bit>
#include <cstdint>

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
class DigitAccumulator {
 public:
  void Push(unsigned digit) {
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

  Extended Value() const { return extended_ ? value_ : FromInteger(integer_); }

 private:
  uint64_t integer_ = 0;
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
  const auto rejectHere = [&i](const DigitAccumulator& accumulator) {
    return ParsedReal{accumulator.Value(), static_cast<int>(i + 1)};
  };
  DigitAccumulator accumulator;
  while (i < length && text[i] == Unit(' ')) ++i;
  bool negative = false;
  if (i < length && (text[i] == Unit('-') || text[i] == Unit('+'))) {
    negative = text[i] == Unit('-');
    ++i;
  }
  if (i == length) return rejectHere(accumulator);

  for (; i < length && IsDigit(text[i]); ++i) accumulator.Push(unsigned(text[i] - Unit('0')));
  int64_t fractionDigits = 0;
  if (i < length && text[i] == Unit('.')) {
    for (++i; i < length && IsDigit(text[i]); ++i) {
      accumulator.Push(unsigned(text[i] - Unit('0')));
      ++fractionDigits;
    }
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
      accumulator.Value(),
      static_cast<int32_t>(std::clamp<int64_t>(decimalExponent, -2 * PowerOfTenLimit,
                                               2 * PowerOfTenLimit)));
  // The sign comes last, so "-0" and "-.e5" are negative zeros.
  if (negative) value = -value;
  return {value, 0};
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
  // multiplication by a reciprocal, which would round differently.
  const bool divide = exponent < 0;
  const uint32_t m = static_cast<uint32_t>(divide ? -exponent : exponent);
  const auto step = [divide](Extended v, const Extended& power) {
    return divide ? v / power : v * power;
  };
  // A factor of 10^0 = 1 is exact and left out.
  if (m % 32 != 0) value = step(value, PowersOfTen1[m % 32]);
  if ((m / 32) % 16 != 0) value = step(value, PowersOfTen32[(m / 32) % 16]);
  if (m / 512 != 0) value = step(value, PowersOfTen512[m / 512]);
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
