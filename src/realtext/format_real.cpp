// An extended value to text in a field: fixed or scientific notation, with the
// digits that the extended format's rounding steps give (at most 18 or 19
// significant ones; every further position is "0").
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "core.h"
#include "powers_of_ten.h"
#include "vetsi/realtext.h"

namespace vetsi {
namespace {

using core::kBias;
constexpr uint64_t kTenTo17 = 100000000000000000u;
constexpr uint64_t kTenTo18 = 1000000000000000000u;
constexpr int32_t kLargestFixedExponent = 35;

// Two decimal digits per lookup: "00", "01", ... "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The nine digits of n < 10^9, leading zeros kept: the first digit, then two
// independent halves of four digits, two pairs each (short chains of
// multiplications by constant reciprocals rather than one long one).
void WriteNineDigits(uint32_t n, char* out) {
  const uint32_t rest = n % 100000000;
  const uint32_t high = rest / 10000, low = rest % 10000;
  out[0] = static_cast<char>('0' + n / 100000000);
  std::memcpy(out + 1, kDigitPairs + 2 * (high / 100), 2);
  std::memcpy(out + 3, kDigitPairs + 2 * (high % 100), 2);
  std::memcpy(out + 5, kDigitPairs + 2 * (low / 100), 2);
  std::memcpy(out + 7, kDigitPairs + 2 * (low % 100), 2);
}

// v * 10^17 rounded to a 64-bit significand, then to an integer, both to
// nearest with ties to even: the two roundings of the digit integer, as the
// extended multiplication and the rounding to an integer make them. For
// 0 <= v < 16.
uint64_t DigitInteger(Extended v) {
  assert(v.BiasedExponent() < kBias + 4);
  // Below 2^-64 the product is under 2^-7: no rounding can lift it to 1/2.
  if (v.BiasedExponent() < kBias - 64 || v.Significand() == 0) return 0;
  // An unnormal is taken at its value; every other v here is normal.
  const int shift = std::countl_zero(v.Significand());
  const core::Unpacked product = core::RoundSignificand(
      core::Multiply({v.BiasedExponent() - shift, v.Significand() << shift},
                     {PowersOfTen1[17].BiasedExponent(), PowersOfTen1[17].Significand()}));
  // The product lies below 16 * 10^17 < 2^61, so at least three of its bits
  // are fraction; more than 64 of them make it less than one half. (The
  // lower bound of 1 only keeps a call outside the domain defined.)
  const int fractionBits = kBias + 63 - product.exponent;
  if (fractionBits > 64) return 0;
  return core::RoundToIntegerBits(product.significand, std::max(fractionBits, 1));
}

// Rounds a digit string half up to `shown` digits (extending it with zeros when
// it is shorter). `work` gets a spare position in front for a carry out of the
// first digit; returns true when that carry happened, and then the shown digits
// start at work[0] ("1" and zeros), otherwise at work[1].
bool RoundDigits(const DigitString& s, int shown, char* work) {
  work[0] = '0';
  if (shown >= s.count) {
    std::memcpy(work + 1, s.digits, static_cast<size_t>(s.count));
    std::memset(work + 1 + s.count, '0', static_cast<size_t>(shown - s.count));
    return false;
  }
  std::memcpy(work + 1, s.digits, static_cast<size_t>(shown));
  // Half up: the first digit not shown decides; a carry runs through nines.
  work[shown] = static_cast<char>(work[shown] + (s.digits[shown] >= '5' ? 1 : 0));
  for (int j = shown; work[j] > '9'; --j) {
    work[j] = '0';
    ++work[j - 1];
  }
  return work[0] != '0';
}

int PadAndCopy(int32_t width, const char* text, int length, char* out) {
  const int blanks = std::max(0, width - length);
  std::memset(out, ' ', static_cast<size_t>(blanks));
  std::memcpy(out + blanks, text, static_cast<size_t>(length));
  return blanks + length;
}

int FormatSpecial(int32_t width, Extended value, char* out) {
  const char* text = value.Significand() != 0x8000000000000000u ? "Nan"
                     : value.SignBit()                          ? "-Inf"
                                                                : "+Inf";
  return PadAndCopy(width, text, static_cast<int>(std::strlen(text)), out);
}

int FormatFixed(int32_t width, int32_t decimals, bool negative, DecimalScale scale, char* out) {
  const DigitString s = MakeDigits(scale.scaled);
  int integerDigits = scale.exponent + 1 + (s.leadingOne ? 1 : 0);
  char work[FormatRealMaxLength + 2];
  const bool carried = RoundDigits(s, integerDigits + decimals, work);
  const char* digits = work + 1;
  if (carried) {
    digits = work;
    ++integerDigits;
  }
  const int need = integerDigits + (negative ? 1 : 0) + (decimals > 0 ? 1 + decimals : 0);
  char* p = out;
  if (width > need) {
    std::memset(p, ' ', static_cast<size_t>(width - need));
    p += width - need;
  }
  if (negative) *p++ = '-';
  std::memcpy(p, digits, static_cast<size_t>(integerDigits));
  p += integerDigits;
  if (decimals > 0) {
    *p++ = '.';
    std::memcpy(p, digits + integerDigits, static_cast<size_t>(decimals));
    p += decimals;
  }
  return static_cast<int>(p - out);
}

int FormatScientific(int32_t width, bool negative, DecimalScale scale, char* out) {
  const int shown = std::clamp(width - 8, 2, 18);
  const DigitString s = MakeDigits(scale.scaled);
  int exponent = scale.exponent + (s.leadingOne ? 1 : 0);
  char work[24];
  const bool carried = RoundDigits(s, shown, work);
  const char* digits = work + 1;
  if (carried) {
    digits = work;
    ++exponent;
  }
  char* p = out;
  if (width - shown - 8 > 0) {
    std::memset(p, ' ', static_cast<size_t>(width - shown - 8));
    p += width - shown - 8;
  }
  *p++ = negative ? '-' : ' ';  // the sign position is always there
  *p++ = digits[0];
  *p++ = '.';
  std::memcpy(p, digits + 1, static_cast<size_t>(shown - 1));
  p += shown - 1;
  *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;  // below 10^4 in this format
  std::memcpy(p, kDigitPairs + 2 * (magnitude / 100), 2);
  std::memcpy(p + 2, kDigitPairs + 2 * (magnitude % 100), 2);
  return static_cast<int>(p + 4 - out);
}

bool BelowTen(Extended magnitude) {
  return magnitude.BiasedExponent() < kBias + 3 ||
         (magnitude.BiasedExponent() == kBias + 3 && magnitude.Significand() < 0xA000000000000000u);
}

}  // namespace

DecimalScale ScaleToDecimal(Extended magnitude) {
  DecimalScale result{0, magnitude};
  while (!result.scaled.IsZero()) {
    // The binary exponent times 19728/65536 (just below log10 2) estimates the
    // decimal exponent; this factor, not log10 2, decides how many scaling
    // steps the value goes through, and so its last digits.
    const int32_t binaryExponent = result.scaled.BiasedExponent() - kBias;
    const int32_t estimate = (binaryExponent * 19728) >> 16;  // arithmetic: floors
    if (estimate == 0) break;
    result.exponent += estimate;
    result.scaled = ScaleByPowerOfTen(result.scaled, -estimate);
  }
  return result;
}

DigitString MakeDigits(Extended scaled) {
  DigitString s;
  uint64_t m = DigitInteger(scaled);
  char* p = s.digits;
  if (m >= kTenTo18) {
    s.leadingOne = true;
    s.count = 19;
    *p++ = '1';
    m -= kTenTo18;
  }
  WriteNineDigits(static_cast<uint32_t>(m / 1000000000u), p);
  WriteNineDigits(static_cast<uint32_t>(m % 1000000000u), p + 9);
  return s;
}

int FormatReal(int32_t width, int32_t decimals, Extended value, char* out) {
  // A width of 0 or below adds no blanks anywhere and gives the smallest count
  // of scientific digits, so all such widths act as 0.
  width = std::clamp(width, 0, FormatRealMaxLength);
  if (value.BiasedExponent() == core::kMaxExponent) return FormatSpecial(width, value, out);
  const bool negative = value.SignBit();
  const Extended magnitude =
      Extended::FromBits(static_cast<uint16_t>(value.BiasedExponent()), value.Significand());
  if (decimals < 0) return FormatScientific(width, negative, ScaleToDecimal(magnitude), out);
  decimals = std::min(decimals, FormatRealMaxDecimals);
  // Below ten the value itself is the scaled value: no scaling step rounds it.
  const DecimalScale scale =
      BelowTen(magnitude) ? DecimalScale{0, magnitude} : ScaleToDecimal(magnitude);
  if (scale.exponent > kLargestFixedExponent) {
    return FormatScientific(width, negative, scale, out);
  }
  return FormatFixed(width, decimals, negative, scale, out);
}

std::string FormatReal(int32_t width, int32_t decimals, Extended value) {
  char text[FormatRealMaxLength];
  return std::string(text, static_cast<size_t>(FormatReal(width, decimals, value, text)));
}

std::string FormatReal(int32_t width, int32_t decimals, double value) {
  return FormatReal(width, decimals, Extended::FromDouble(value));
}

}  // namespace vetsi
