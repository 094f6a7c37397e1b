// An extended value to text in a field: fixed or scientific notation, with the
// digits that the extended format's rounding steps give (at most 18 or 19
// significant ones; every further position is "0").
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "exact_int.h"
#include "vetsi/realtext.h"

namespace vetsi {
namespace {

constexpr int kBias = 16383;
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

// Rounds x >> shift (0 < shift < 64) to nearest with ties to even, without a
// branch: the rounding goes either way about as often as not.
uint64_t RoundShiftRight(uint64_t x, int shift) {
  const uint64_t kept = x >> shift;
  const uint64_t rest = x & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  return kept +
         ((static_cast<uint64_t>(rest > half) | (static_cast<uint64_t>(rest == half) & kept)) & 1);
}

// v * 10^17 rounded to a 64-bit significand, then to an integer, both to
// nearest with ties to even: the two roundings of the digit integer, done on
// the exact 128-bit product. Valid for 0 <= v < 16.
uint64_t DigitInteger(Extended v) {
  const int e = v.BiasedExponent() - kBias;
  // Below 2^-64 the product is under 2^-7: no rounding can lift it to 1/2.
  if (e < -64 || v.Significand() == 0) return 0;
  const bits128::U128 product = bits128::Multiply(v.Significand(), kTenTo17);
  if ((v.Significand() >> 63) != 0 && e >= -56 && e <= 3) {
    // A normal significand times 10^17 (between 2^56 and 2^57) has 120 or 121
    // bits: the first rounding drops 56 or 57 of them, the second shifts the
    // rest right by 3 to 63 bits.
    const int drop = 56 + static_cast<int>(product.hi >> 56);
    const uint64_t top = (product.hi << (64 - drop)) | (product.lo >> drop);
    const uint64_t rest = product.lo & ((uint64_t{1} << drop) - 1);
    const uint64_t half = uint64_t{1} << (drop - 1);
    const uint64_t significand =
        top +
        ((static_cast<uint64_t>(rest > half) | (static_cast<uint64_t>(rest == half) & top)) & 1);
    if (significand != 0) [[likely]] {  // 0: carried out to 2^64, taken below
      return RoundShiftRight(significand, 63 - e - drop);
    }
  }
  // First rounding: keep the top 64 bits of the product.
  int drop = bits128::BitLength(product) - 64;
  uint64_t significand;
  if (drop <= 0) {
    significand = product.lo << -drop;
  } else {
    const bits128::Shifted kept = bits128::ShiftRightWithRest(product, drop);
    significand = kept.value.lo;
    if (bits128::RoundsUp(significand, kept.restVsHalf)) {
      if (++significand == 0) {  // carried out of 64 bits: 2^64
        significand = uint64_t{1} << 63;
        ++drop;
      }
    }
  }
  // The rounded product is significand * 2^(drop + e - 63), below 2^64, so the
  // second rounding always shifts right.
  const int shift = 63 - e - drop;
  if (shift > 64) return 0;                             // below 1/2
  if (shift <= 0) return significand << (-shift & 63);  // v of 16 or more: out of range
  const bits128::Shifted integer = bits128::ShiftRightWithRest({0, significand}, shift);
  return integer.value.lo + (bits128::RoundsUp(integer.value.lo, integer.restVsHalf) ? 1 : 0);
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
  if (value.BiasedExponent() == 0x7FFF) return FormatSpecial(width, value, out);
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
