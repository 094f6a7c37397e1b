// An extended value to text in a field: fixed or scientific notation, with the
// digits that the extended format's rounding steps give (at most 18 or 19
// significant ones; every further position is "0").
#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "core.h"
#include "decimal_steps.h"
#include "powers_of_ten.h"
#include "scale_steps.h"
#include "vetsi/realtext.h"

namespace vetsi {
namespace {

using core::kBias;
constexpr uint64_t kTenTo18 = 1000000000000000000u;
constexpr int32_t kLargestFixedExponent = 35;

// Two decimal digits per lookup: "00", "01", ... "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The eight digits of n < 10^8 as eight bytes in text order, all lanes at
// once: the two halves of four digits in 32-bit lanes, their hundreds and
// rest in 16-bit lanes, then tens and units in bytes. Each lane's quotient
// comes from a multiplication by a scaled reciprocal ((v * 10486) >> 20 is
// v / 100 below 43699, (v * 103) >> 10 is v / 10 below 179) whose product
// stays inside the lane.
uint64_t EightDigitBytes(uint32_t n) {
  uint64_t x = (n / 10000) | (uint64_t{n % 10000} << 32);
  const uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Fu;
  x = hundreds | ((x - hundreds * 100) << 16);
  const uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Fu;
  x = tens | ((x - tens * 10) << 8);
  if constexpr (std::endian::native == std::endian::big) x = ByteSwap64(x);
  return x + 0x3030303030303030u;
}

// The digit string of a digit integer m (18 digits, leading zeros kept, or 19
// with the leading "1" from 10^18 up; m < 2 * 10^18), and a "0" after 18 of
// them: the 19 digits of m or of 10 m, so that every store has a fixed size.
// Only the first `needed` of them are certain to be written: the groups of
// three, eight and eight digits after the last needed one are left out.
void WriteDigitString(uint64_t m, int needed, char* out) {
  assert(m < 2 * kTenTo18);
  const uint64_t n = m < kTenTo18 ? m * 10 : m;
  const uint64_t top = n / 10000000000000000u, rest = n % 10000000000000000u;  // below 10^3
  out[0] = static_cast<char>('0' + top / 100);
  std::memcpy(out + 1, kDigitPairs + 2 * (top % 100), 2);
  if (needed <= 3) return;
  const uint64_t high = EightDigitBytes(static_cast<uint32_t>(rest / 100000000));
  std::memcpy(out + 3, &high, 8);
  if (needed <= 11) return;
  const uint64_t low = EightDigitBytes(static_cast<uint32_t>(rest % 100000000));
  std::memcpy(out + 11, &low, 8);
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
  const core::Unpacked product =
      core::RoundSignificand(core::Multiply({v.BiasedExponent() - shift, v.Significand() << shift},
                                            core::UnpackNormal(PowersOfTen1[17])));
  // The product lies below 16 * 10^17 < 2^61, so at least three of its bits
  // are fraction; more than 64 of them make it less than one half. (The
  // lower bound of 1 only keeps a call outside the domain defined.)
  const int fractionBits = kBias + 63 - product.exponent;
  if (fractionBits > 64) return 0;
  return core::RoundToIntegerBits(product.significand, std::max(fractionBits, 1));
}

// The length of a digit integer's digit string.
int DigitCount(uint64_t m) { return m >= kTenTo18 ? 19 : 18; }

// Writes the digit string of m rounded half up to `shown` digits (extended
// with zeros when it is shorter) at work + 1; work[0] is a spare position for
// a carry out of the first digit, and `work` has room for 20 characters at
// least. Returns true when that carry happened: then the shown digits start
// at work[0] ("1" and zeros), otherwise at work[1]. The digits after the first
// one not shown are not needed, and may be left unwritten.
bool WriteRoundedDigits(uint64_t m, int shown, char* work) {
  const int count = DigitCount(m);
  work[0] = '0';
  WriteDigitString(m, shown + 1, work + 1);
  if (shown >= count) {
    if (shown > 19) std::memset(work + 20, '0', static_cast<size_t>(shown - 19));
    return false;
  }
  // Half up: the first digit not shown decides; a carry runs through nines.
  work[shown] = static_cast<char>(work[shown] + (work[shown + 1] >= '5' ? 1 : 0));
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
  const uint64_t m = DigitInteger(scale.scaled);
  int integerDigits = scale.exponent + 1 + (DigitCount(m) - 18);
  char work[FormatRealMaxLength + 2];  // no more than 253 digits and the spare
  const bool carried = WriteRoundedDigits(m, integerDigits + decimals, work);
  const char* digits = carried ? work : work + 1;
  if (carried) ++integerDigits;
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
  const uint64_t m = DigitInteger(scale.scaled);
  int exponent = scale.exponent + (DigitCount(m) - 18);
  char work[20];
  const bool carried = WriteRoundedDigits(m, shown, work);
  const char* digits = carried ? work : work + 1;
  if (carried) ++exponent;
  char* p = out;
  if (width - shown - 8 > 0) {
    std::memset(p, ' ', static_cast<size_t>(width - shown - 8));
    p += width - shown - 8;
  }
  *p++ = negative ? '-' : ' ';  // the sign position is always there
  *p++ = digits[0];
  *p++ = '.';
  // All 17 digits after the first, whatever is shown: a copy of fixed size.
  // The text's end comes after the shown ones, and the copy stays within the
  // 255 characters: either there are no blanks, or there are width - 26 and
  // it ends at width - 6.
  std::memcpy(p, digits + 1, 17);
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
  assert(!magnitude.SignBit() && magnitude.BiasedExponent() != core::kMaxExponent);
  // The binary exponent times 19728/65536 (just below log10 2) estimates the
  // decimal exponent; this factor, not log10 2, decides how many scaling steps
  // the value goes through, and so its last digits.
  const auto estimate = [](int32_t biasedExponent) {
    return ((biasedExponent - kBias) * 19728) >> 16;  // arithmetic: floors
  };
  DecimalScale result{0, magnitude};
  if (magnitude.IsZero()) return result;
  if (!core::IsNormal(magnitude)) {
    // A denormal (exponent field 0, read as -16383): the first pass, by the
    // operators, makes it a normal value near 1.
    result.exponent = estimate(magnitude.BiasedExponent());
    result.scaled = steps::Scale(magnitude, -result.exponent);
  }
  // Normal values pass by pass on the unpacked value: each pass ends near 1
  // and its steps lie between its start and its end, all normal, where the
  // steps round as the operators do.
  core::Unpacked x{result.scaled.BiasedExponent(), result.scaled.Significand()};
  for (int32_t k; (k = estimate(x.exponent)) != 0;) {
    result.exponent += k;
    x = steps::ScaleSteps(x, -k);
  }
  result.scaled = core::Pack(false, x);
  return result;
}

DigitString MakeDigits(Extended scaled) {
  DigitString s;
  const uint64_t m = DigitInteger(scaled);
  s.count = DigitCount(m);
  s.leadingOne = s.count == 19;
  WriteDigitString(m, s.count, s.digits);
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

namespace detail {

std::to_chars_result ToCharsAside(char* first, char* last, Extended value, int width,
                                  int decimals) noexcept {
  char text[FormatRealMaxLength];
  const int length = FormatReal(width, decimals, value, text);
  if (last - first < length) return {last, std::errc::value_too_large};
  std::memcpy(first, text, static_cast<size_t>(length));
  return {first + length, std::errc()};
}

}  // namespace detail

std::string FormatReal(int32_t width, int32_t decimals, Extended value) {
  char text[FormatRealMaxLength];
  return std::string(text, static_cast<size_t>(FormatReal(width, decimals, value, text)));
}

std::string FormatReal(int32_t width, int32_t decimals, double value) {
  return FormatReal(width, decimals, Extended::FromDouble(value));
}

}  // namespace vetsi
