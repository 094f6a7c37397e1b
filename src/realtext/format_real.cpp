// An extended value to text in a field: fixed or scientific notation, with the
// digits that the extended format's rounding steps give (at most 18 or 19
// significant ones; every further position is "0").
#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <system_error>

#include "core.h"
#include "decimal_steps.h"
#include "powers_of_ten.h"
#include "scale_steps.h"
#include "vetsi/realtext.h"
#include "wide_int.h"

namespace vetsi {
namespace {

using core::kBias;
constexpr uint64_t kTenTo18 = 1000000000000000000u;
constexpr int32_t kLargestFixedExponent = 35;

// The decimal exponent estimated from a binary exponent e: e times
// 19728/65536 (just below log10 2), floored by the arithmetic shift. This
// factor, not log10 2, decides how many scaling steps a value goes through,
// and so its last digits. For -16383 <= e <= 16384, the exponents of the
// format, where the product fits in 32 bits.
constexpr int32_t EstimateDecimalExponent(int32_t e) {
  assert(e >= -16383 && e <= 16384);
  return (e * 19728) >> 16;
}

// Two decimal digits per lookup: "00", "01", ... "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The four digits of n < 10^4 at p, as two pairs: (n * 5243) >> 19 is n / 100
// below 43699.
VETSI_INLINE void WriteFourDigits(uint32_t n, char* p) {
  const uint32_t hundreds = (n * 5243) >> 19;
  std::memcpy(p, kDigitPairs + 2 * hundreds, 2);
  std::memcpy(p + 2, kDigitPairs + 2 * (n - hundreds * 100), 2);
}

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

// floor(n / 10^j) as a product: M = ceil(2^(64 + l) / 10^j) with
// 2^l < 10^j < 2^(l + 1), then the high half of n * M shifted right by l.
// With M * 10^j = 2^(64 + l) + r, 0 <= r < 10^j, the product is
// n / 10^j + n * r / (10^j * 2^(64 + l)), and the second term is below
// n / (10^j * 2^63): below 1 / 10^j for n < 2^63, too little to pass the next
// integer, since n / 10^j is at least 1 / 10^j below it. M < 2^64 because
// 10^j >= 2^l + 1 and l >= 3.
struct PowerOfTenDivisor {
  uint64_t multiplier;
  int shift;
};
constexpr PowerOfTenDivisor MakeDivisor(uint64_t divisor) {
  int shift = 0;
  while ((divisor >> (shift + 1)) != 0) ++shift;
  // Long division of 2^(64 + shift) by the divisor, bit by bit; the divisor
  // is below 2^60, so twice a remainder still fits.
  uint64_t quotient = 0, remainder = 1;
  for (int bit = 64 + shift - 1; bit >= 0; --bit) {
    remainder *= 2;
    const bool one = remainder >= divisor;
    if (one) remainder -= divisor;
    if (bit < 64 && one) quotient |= uint64_t{1} << bit;
  }
  return {quotient + (remainder != 0 ? 1 : 0), shift};
}
constexpr int kLargestDivisorPower = 18;
constexpr auto kPowerOfTenDivisors = [] {
  std::array<PowerOfTenDivisor, kLargestDivisorPower + 1> divisors{};
  for (size_t j = 1; j < divisors.size(); ++j) divisors[j] = MakeDivisor(IntegerPowersOfTen[j]);
  return divisors;
}();
static_assert(kPowerOfTenDivisors[1].multiplier == 0xCCCCCCCCCCCCCCCDu &&
              kPowerOfTenDivisors[1].shift == 3);

uint64_t DivideByPowerOfTen(uint64_t n, int j) {
  assert(j >= 1 && j <= kLargestDivisorPower && n < (uint64_t{1} << 63));
  const PowerOfTenDivisor& d = kPowerOfTenDivisors[static_cast<size_t>(j)];
  return wide::Multiply(n, d.multiplier).hi >> d.shift;
}

// v * 10^17 rounded to a 64-bit significand, then to an integer, both to
// nearest with ties to even: the two roundings of the digit integer, as the
// extended multiplication and the rounding to an integer make them. For a
// normalized 0 < v < 16.
VETSI_INLINE uint64_t DigitIntegerOf(core::Unpacked v) {
  assert(v.exponent < kBias + 4 && (v.significand >> 63) != 0);
  // Below 2^-64 the product is under 2^-7: no rounding can lift it to 1/2.
  if (v.exponent < kBias - 64) return 0;
  const core::Unpacked product =
      core::RoundSignificand(core::Multiply(v, core::UnpackNormal(PowersOfTen1[17])));
  // The product lies below 16 * 10^17 < 2^61, so at least three of its bits
  // are fraction; more than 64 of them make it less than one half. (The
  // lower bound of 1 only keeps a call outside the domain defined.)
  const int fractionBits = kBias + 63 - product.exponent;
  if (fractionBits > 64) return 0;
  return core::RoundToIntegerBits(product.significand, std::max(fractionBits, 1));
}

// The same for any 0 <= v < 16: an unnormal is taken at its value.
uint64_t DigitInteger(Extended v) {
  if (v.Significand() == 0) return 0;
  const int shift = std::countl_zero(v.Significand());
  return DigitIntegerOf({v.BiasedExponent() - shift, v.Significand() << shift});
}

// ScaleToDecimal's passes on a normal value, which it leaves in [1, 16);
// returns the sum of the passes' decimal exponents. Each pass ends near 1 and
// its steps lie between its start and its end, all normal, where the steps
// on the unpacked value round as the operators do.
VETSI_INLINE int32_t ScalePasses(core::Unpacked& x) {
  int32_t exponent = 0;
  for (int32_t k; (k = EstimateDecimalExponent(x.exponent - kBias)) != 0;) {
    exponent += k;
    x = steps::ScaleSteps(x, -k);
  }
  return exponent;
}

// The digit integer of a magnitude by the steps, scaled (when `scale`) by
// ScaleToDecimal's passes, and the decimal exponent of the scaling.
struct StepDigits {
  uint64_t m;
  int32_t exponent;
};
StepDigits DigitsBySteps(Extended magnitude, bool scale) {
  if (core::IsNormal(magnitude)) {
    core::Unpacked x = core::UnpackNormal(magnitude);
    const int32_t exponent = scale ? ScalePasses(x) : 0;
    return {DigitIntegerOf(x), exponent};
  }
  // An unnormal or pseudo-zero: the unit's first step on it, a scaling or the
  // product by 10^17, faults, whatever its value.
  if (magnitude.IsUnsupported()) core::RaiseInvalidOp();
  const DecimalScale scaled = scale ? ScaleToDecimal(magnitude) : DecimalScale{0, magnitude};
  return {DigitInteger(scaled.scaled), scaled.exponent};
}

// The length of a digit integer's digit string.
int DigitCount(uint64_t m) { return m >= kTenTo18 ? 19 : 18; }

// The digits a text shows: `value` written with `count` digits (leading
// zeros kept), then `zeros` digits "0".
struct ShownDigits {
  uint64_t value;
  int count;
  int zeros;
};

// `value`, a rounding to `shown` digits, with its count: one digit more where
// the rounding carried up to 10^shown.
ShownDigits RoundedToShown(uint64_t value, int shown) {
  return {value, shown + (value == IntegerPowersOfTen[static_cast<size_t>(shown)] ? 1 : 0), 0};
}

// The digit string of m (its `length` digits) rounded half up to `shown`
// digits, or extended with zeros to them. Rounding the string half up is
// rounding m to a multiple of 10^j half up, j the digits not shown: the first
// of them is 5 or more exactly when the rest of m is at least 5 * 10^(j - 1).
// A carry out of the first digit gives 10^shown: one digit more.
ShownDigits RoundShown(uint64_t m, int length, int shown) {
  if (shown >= length) return {m, length, shown - length};
  const int j = length - shown;
  const uint64_t value = DivideByPowerOfTen(m + IntegerPowersOfTen[static_cast<size_t>(j)] / 2, j);
  return RoundedToShown(value, shown);
}

// The `count` digits of `value` (leading zeros kept) before `end`, where the
// buffer has room for 24 characters: eight at a time from the right, and the
// last four or fewer by pairs, which short strings (the two or three digits of
// a scientific text) are all of. Returns where the digits start.
VETSI_INLINE char* WriteDigitsBefore(uint64_t value, int count, char* end) {
  assert(count >= 1 && count <= 20);
  char* p = end;
  for (; count - (end - p) > 4; p -= 8) {
    const uint64_t bytes = EightDigitBytes(static_cast<uint32_t>(value % 100000000));
    std::memcpy(p - 8, &bytes, 8);
    value /= 100000000;
  }
  if (end - p < count) {
    std::memcpy(p - 4, kDigitPairs + 2 * (value / 100), 2);
    std::memcpy(p - 2, kDigitPairs + 2 * (value % 100), 2);
  }
  return end - count;
}

// A run of text copied into the field. Where the field has room past the
// run, a block of fixed size, cheaper than a call, copies it: the bytes past
// the run belong to no text yet and are written over or left. `from` must be
// readable for 16 bytes.
char* CopyRun(char* to, const char* from, int length, const char* fieldEnd) {
  if (length <= 16 && fieldEnd - to >= 16) {
    std::memcpy(to, from, 16);
  } else {
    std::memcpy(to, from, static_cast<size_t>(length));
  }
  return to + length;
}

// The blanks that right-align a text of `length` characters in `width`;
// returns where the text goes. The blanks come first in the field, which has
// room for FormatRealMaxLength characters: a short run is a store of fixed
// size.
char* PadLeft(int32_t width, int length, char* out) {
  const int blanks = std::max(0, width - length);
  // On the width, which a caller keeps from text to text, rather than on the
  // blanks, which vary with each text's length.
  if (width <= 16) {
    std::memset(out, ' ', 16);
  } else {
    std::memset(out, ' ', static_cast<size_t>(blanks));
  }
  return out + blanks;
}

int FormatSpecial(int32_t width, Extended value, char* out) {
  const char* text = value.Significand() != 0x8000000000000000u ? "Nan"
                     : value.SignBit()                          ? "-Inf"
                                                                : "+Inf";
  const int length = static_cast<int>(std::strlen(text));
  char* p = PadLeft(width, length, out);
  std::memcpy(p, text, static_cast<size_t>(length));
  return static_cast<int>(p + length - out);
}

// 5^0 to 5^27, all that fit in 63 bits.
constexpr auto kPowersOfFive = [] {
  std::array<uint64_t, 28> powers{};
  powers[0] = 1;
  for (size_t j = 1; j < powers.size(); ++j) powers[j] = powers[j - 1] * 5;
  return powers;
}();

// The decimal exponents k for which ShownByExactProduct can stand in for the
// steps: 10^(17 - k) is 5^(17 - k), below 2^63, times a power of two.
constexpr int32_t kExactLowest = -10, kExactHighest = 17;

// The decimal exponents k for which ShownByEstimate has a factor 10^(17 - k)
// in DigitScalePowers: the estimates of the binary exponents -1076 to 1023,
// which take in every double, subnormals included.
constexpr int32_t kEstimatedLowest = -324, kEstimatedHighest = 307;
static_assert(EstimateDecimalExponent(-1076) == kEstimatedLowest &&
              EstimateDecimalExponent(-1077) < kEstimatedLowest &&
              EstimateDecimalExponent(1023) == kEstimatedHighest &&
              EstimateDecimalExponent(1024) > kEstimatedHighest &&
              std::size(DigitScalePowers) == kEstimatedHighest - kEstimatedLowest + 1);
// floor(x * 10^(17 - k)), exact, for a normal x = S * 2^(e - 63) and k within
// the exact range, where DigitScalePowers holds 10^(17 - k) = C * 2^(c - 63)
// exactly (5^(17 - k) has at most 63 bits): S * C, in [2^126, 2^128), shifted
// right by 126 - e - c, at least 64 since the callers' k make x * 10^(17 - k)
// below 2^63. Its floor is the high half's, shifted by the rest: the low half
// adds less than one unit below the high half's last kept bit.
uint64_t ExactScaledFloor(core::Unpacked x, int32_t k) {
  assert(k >= kExactLowest && k <= kExactHighest && (x.significand >> 63) != 0);
  const Extended& power = DigitScalePowers[static_cast<size_t>(k - kEstimatedLowest)];
  const uint64_t high = wide::Multiply(x.significand, power.Significand()).hi;
  const int32_t shift = 2 * kBias + 62 - x.exponent - power.BiasedExponent();
  assert(shift >= 0);
  return shift < 64 ? high >> shift : 0;
}

// The steps' estimate overshoots log10 2 nowhere in the exact range: for
// every binary exponent e that estimates a k there, 10^k <= 2^e, so that a
// value of exponent e scaled by 10^-k is at least 1.
constexpr bool EstimateBelowLog2Of10Within(int32_t lowest, int32_t highest) {
  for (int32_t e = lowest; e <= highest; ++e) {
    const int32_t k = EstimateDecimalExponent(e);
    // 10^k <= 2^e, as 5^k <= 2^(e - k) or 2^(k - e) <= 5^-k.
    const bool below =
        k >= 0 ? (e - k < 63 && kPowersOfFive[static_cast<size_t>(k)] <= (uint64_t{1} << (e - k)))
               : (k - e < 63 && (uint64_t{1} << (k - e)) <= kPowersOfFive[static_cast<size_t>(-k)]);
    if (!below) return false;
  }
  return true;
}
static_assert(EstimateDecimalExponent(-33) == kExactLowest &&
              EstimateDecimalExponent(-34) < kExactLowest &&
              EstimateDecimalExponent(59) == kExactHighest &&
              EstimateDecimalExponent(60) > kExactHighest && EstimateBelowLog2Of10Within(-33, 59));

// The shown digits of a normal magnitude x straight from the exact product
// y = x * 10^(17 - k), where they are certain, instead of the steps: k is
// the decimal exponent of a scaling of one pass (0: none), and
// `shownFor(length)` the count of digits shown for a digit string of that
// length. False where the steps must decide.
//
// The steps: q = x / 10^k rounded to 64 bits (one division by the exact table
// entry; for k < 0 one product by 10^-k; for k = 0 no step), p = q * 10^17
// rounded to 64 bits, m = p rounded to an integer. Each 64-bit rounding is
// off by at most 2^-64 of its result, so |p - y| <= y (2^-63 + 2^-128): for
// y < 16 * 10^17 below 0.174, and m, within 0.674 of y, is Y = floor(y) or
// Y + 1. The bound excludes a second pass too: Y < 16 * 10^17 - 1 keeps
// x / 10^k below 16 - 2^-61, so q < 16 (a margin wider than needed: where
// x / 10^k rounds up to 16, the second pass shows "16" and zeros, the same
// text); and where a pass scales, q >= 1 since 10^k <= 2^e <= x, above. The
// shown digits are floor((m + 10^j / 2) / 10^j), j the digits not shown, the
// same for Y and Y + 1 unless Y + 1 + 10^j / 2 is a multiple of 10^j. The
// length of m is taken as Y's: only for Y + 1 = 10^18 could it be one more,
// and then both show "1" and zeros at the same place, as long as the
// shorter has j >= 1.
template <typename ShownFor>
bool ShownByExactProduct(core::Unpacked x, int32_t k, ShownFor shownFor, ShownDigits& shown,
                         int& length) {
  constexpr uint64_t kSixteenTimesTenTo17 = 16 * (kTenTo18 / 10);
  const uint64_t y = ExactScaledFloor(x, k);
  if (y >= kSixteenTimesTenTo17 - 1) return false;
  length = DigitCount(y);
  const int shownDigits = shownFor(length);
  const int j = length - shownDigits;
  if (j < 1 || j > kLargestDivisorPower) return false;
  const uint64_t above = y + 1 + IntegerPowersOfTen[static_cast<size_t>(j)] / 2;
  const uint64_t value = DivideByPowerOfTen(above, j);
  if (value * IntegerPowersOfTen[static_cast<size_t>(j)] == above) return false;
  shown = RoundedToShown(value, shownDigits);
  return true;
}

// The most digits ShownByEstimate shows: it needs at least two not shown.
constexpr int kEstimatedShownMost = 15;

// The shown digits of a scientific text of a normal magnitude x from one
// product, instead of the steps, where they are certain: k =
// EstimateDecimalExponent(e) for x's binary exponent e, within the estimated
// range, and 2 to kEstimatedShownMost digits shown. False where the steps
// must decide.
//
// The text is the value m * 10^(K - 17) rounded half up to the shown digits,
// m the steps' digit integer and K the sum of their passes' exponents: m lies
// in [10^17, 16 * 10^17] (the passes end in [1, 16)), so its digit string has
// no leading zero and the text's digits and exponent are those of that value,
// however the passes split K. Let y = x * 10^(17 - k) and u = m * 10^(K - k).
//
// Where u lies. For -1076 <= e <= 1023 the factor 19728/65536 is within
// 1076 * 4.7e-6 < 0.005 of log10 2, so k lies in (e log10 2 - 1.005,
// e log10 2 + 0.005], and x / 10^k, x in [2^e, 2^(e + 1)), in (0.988, 20.3):
// y lies in (9.8e16, 2.03e18). The first pass scales by 10^-k in at most two
// table steps (|k| < 512), each an entry within a relative 2^-64 of its power
// and a rounding to 64 bits, within 2^-64 of its result: four factors within
// [1 / (1 + 2^-64), 1 / (1 - 2^-64)]. Its result, below 1 or at 16 and above
// (up to 20.3), takes a second pass of one step by 10 (an exact entry, one
// rounding), which leaves it in [1, 16): K - k is -1, 0 or 1. The product by
// 10^17 (exact) rounds once more. So p, the product before its rounding to an
// integer, is y * 10^(k - K) times six factors at most, |p * 10^(K - k) - y|
// < 6.01 * 2^-64 * y < 0.67, and m within 1/2 of p puts u within 5 of
// p * 10^(K - k): |u - y| < 5.67.
//
// The estimate. The product S * C of x's significand and the entry's,
// shifted right by the sum of their exponents, is y times the entry's error,
// within 2^-64 * y < 0.12 of y, and `estimate` is its floor: u lies in
// (estimate - 5.8, estimate + 6.8), inside [low, low + 16] for low =
// estimate - 8.
//
// The digits. With j the digits of low not shown (j >= 2, for low has at
// least 17 digits: low > 9.8e16 - 9) and h = 10^j / 2, the shown digits of a
// number of low's length are floor((v + h) / 10^j): `value` for low, and the
// same for every u up to low + 16 when low + 16 + h is below the next multiple
// of 10^j, as checked. A u of one digit more, where low + 16 reaches 10^L (L
// low's length), is below 10^L + 16, within 10^(j + 1) / 2 of 10^L, and shows
// "1" and zeros one place up; then low + h >= 10^L - 16 + 50 gives value =
// 10^(shown) too, the same "1" and zeros after the carry, and the check holds.
bool ShownByEstimate(core::Unpacked x, int32_t k, int shownDigits, ShownDigits& shown,
                     int& length) {
  assert(k >= kEstimatedLowest && k <= kEstimatedHighest && shownDigits >= 2 &&
         shownDigits <= kEstimatedShownMost && (x.significand >> 63) != 0);
  const Extended& power = DigitScalePowers[static_cast<size_t>(k - kEstimatedLowest)];
  const wide::U128 product = wide::Multiply(x.significand, power.Significand());
  // y = product * 2^(x.exponent + power's exponent - 2 * kBias - 126); y lies
  // in [2^56, 2^61) and the product in [2^126, 2^128), so the shift of its
  // high half is 1 to 7.
  const int shift = 2 * kBias + 62 - x.exponent - power.BiasedExponent();
  assert(shift >= 1 && shift <= 7);
  const uint64_t low = (product.hi >> shift) - 8;
  length = 17 + (low >= kTenTo18 / 10 ? 1 : 0) + (low >= kTenTo18 ? 1 : 0);
  const int j = length - shownDigits;
  const uint64_t unit = IntegerPowersOfTen[static_cast<size_t>(j)];
  const uint64_t value = DivideByPowerOfTen(low + unit / 2, j);
  if (low + unit / 2 + 16 >= (value + 1) * unit) return false;
  shown = RoundedToShown(value, shownDigits);
  return true;
}

// Room for the shown digits of a text: 24 before the digit string's end
// (three groups of eight), then up to FormatRealMaxLength zeros, then a block
// that CopyRun may read.
using DigitBuffer = char[24 + FormatRealMaxLength + 16];

// A fixed text's integer digits and its length: a carry may have added a
// digit in front, and the integer part takes it.
struct FixedParts {
  int integerDigits;
  int need;
};
VETSI_INLINE FixedParts FixedPartsOf(int32_t decimals, bool negative, ShownDigits shown) {
  const int integerDigits = shown.count + shown.zeros - decimals;
  return {integerDigits, integerDigits + (negative ? 1 : 0) + (decimals > 0 ? 1 + decimals : 0)};
}

// A fixed text of at most 12 digits, none of them zeros after the shown ones,
// whose width leaves 16 bytes past the text (which has at most 14 characters)
// in the field: the digits as six pairs in a buffer, and each part of the
// text a store of 16 bytes, with no branch on the text's length or sign.
// Every store ends within the field: at most at the larger of width and
// length, plus 16. The bytes past the text are left there.
VETSI_NOINLINE int LayOutShortFixed(int32_t width, int32_t decimals, bool negative,
                                    ShownDigits shown, char* out) {
  const auto [integerDigits, need] = FixedPartsOf(decimals, negative, shown);
  assert(shown.zeros == 0 && shown.count <= 12 && integerDigits >= 1 &&
         width <= FormatRealMaxLength - 16);
  char buffer[32];  // the digits end at 16; the copies read up to 32
  std::memset(buffer + 16, '0', 16);
  const uint32_t high = static_cast<uint32_t>(shown.value / 100000000);  // below 10^4
  const uint32_t low = static_cast<uint32_t>(shown.value - uint64_t{high} * 100000000);
  const uint32_t middle = low / 10000;
  WriteFourDigits(high, buffer + 4);
  WriteFourDigits(middle, buffer + 8);
  WriteFourDigits(low - middle * 10000, buffer + 12);
  const char* digits = buffer + 16 - shown.count;
  char* p = PadLeft(width, need, out);
  *p = '-';  // written over by the first digit where there is no sign
  p += negative ? 1 : 0;
  std::memcpy(p, digits, 16);
  p += integerDigits;
  if (decimals > 0) {
    *p = '.';
    std::memcpy(p + 1, digits + integerDigits, 16);
    p += 1 + decimals;
  }
  return static_cast<int>(p - out);
}

VETSI_NOINLINE int LayOutLongFixed(int32_t width, int32_t decimals, bool negative,
                                   ShownDigits shown, char* out) {
  const auto [integerDigits, need] = FixedPartsOf(decimals, negative, shown);
  DigitBuffer buffer;
  const char* digits = WriteDigitsBefore(shown.value, shown.count, buffer + 24);
  std::memset(buffer + 24, '0', 16);
  if (shown.zeros > 16) std::memset(buffer + 24, '0', static_cast<size_t>(shown.zeros));
  const char* fieldEnd = out + FormatRealMaxLength;
  char* p = PadLeft(width, need, out);
  if (negative) *p++ = '-';
  p = CopyRun(p, digits, integerDigits, fieldEnd);
  if (decimals > 0) {
    *p++ = '.';
    p = CopyRun(p, digits + integerDigits, decimals, fieldEnd);
  }
  return static_cast<int>(p - out);
}

// At most 12 digits (so at most 11 decimals, with one integer digit at least,
// and 14 characters), none of them zeros after the shown ones, and a width
// that leaves 16 bytes past the text: the short layout; else the general one.
VETSI_INLINE int LayOutFixed(int32_t width, int32_t decimals, bool negative, ShownDigits shown,
                             char* out) {
  if (shown.zeros == 0 && shown.count <= 12 && width <= FormatRealMaxLength - 16) {
    return LayOutShortFixed(width, decimals, negative, shown, out);
  }
  return LayOutLongFixed(width, decimals, negative, shown, out);
}

// "E", the exponent's sign and its four digits (below 10^4 in this format) at
// `p`; returns their end.
VETSI_INLINE char* WriteExponent(int32_t exponent, char* p) {
  p[0] = 'E';
  p[1] = exponent < 0 ? '-' : '+';
  WriteFourDigits(static_cast<uint32_t>(exponent < 0 ? -exponent : exponent), p + 2);
  return p + 6;
}

// Two digits shown (a width of at most 10): no blanks, and the digits are one
// pair, "10" where a carry made 100 (the digit string has 18 or 19 digits, so
// two are always a rounding of it, with no zeros after). Inline, and the
// general layout out of line, so that the short texts' path saves no
// registers for the long ones.
VETSI_INLINE int LayOutTwoDigits(bool negative, ShownDigits shown, int32_t exponent, char* out) {
  assert(shown.zeros == 0 && shown.value <= 100);
  out[0] = negative ? '-' : ' ';
  const char* const pair = kDigitPairs + 2 * (shown.count > 2 ? 10 : shown.value);
  out[1] = pair[0];
  out[2] = '.';
  out[3] = pair[1];
  return static_cast<int>(WriteExponent(exponent, out + 4) - out);
}

VETSI_NOINLINE int LayOutGeneralScientific(int32_t width, bool negative, int shownDigits,
                                           ShownDigits shown, int32_t exponent, char* out) {
  char buffer[24 + 24];  // 19 digits at most, and the 17 read after the first
  const char* digits = WriteDigitsBefore(shown.value, shown.count, buffer + 24);
  char* p = PadLeft(width, shownDigits + 8, out);
  *p++ = negative ? '-' : ' ';  // the sign position is always there
  *p++ = digits[0];
  *p++ = '.';
  // All 17 digits after the first, whatever is shown: a copy of fixed size.
  // The text's end comes after the shown ones, and the copy stays within the
  // 255 characters: either there are no blanks, or there are width - 26 and
  // it ends at width - 6.
  std::memcpy(p, digits + 1, 17);
  return static_cast<int>(WriteExponent(exponent, p + shownDigits - 1) - out);
}

// `exponent` belongs to a digit string of 18 digits; a carry gives "1" and
// zeros, one place up.
VETSI_INLINE int LayOutScientific(int32_t width, bool negative, int shownDigits, ShownDigits shown,
                                  int32_t exponent, char* out) {
  exponent += shown.count - shownDigits;
  if (shownDigits == 2) return LayOutTwoDigits(negative, shown, exponent, out);
  return LayOutGeneralScientific(width, negative, shownDigits, shown, exponent, out);
}

int FormatScientificBySteps(int32_t width, bool negative, StepDigits digits, char* out) {
  const int shownDigits = std::clamp(width - 8, 2, 18);
  const int length = DigitCount(digits.m);
  return LayOutScientific(width, negative, shownDigits, RoundShown(digits.m, length, shownDigits),
                          digits.exponent + (length - 18), out);
}

int FormatScientific(int32_t width, bool negative, Extended magnitude, char* out) {
  const int shownDigits = std::clamp(width - 8, 2, 18);
  if (core::IsNormal(magnitude)) {
    const int32_t k = EstimateDecimalExponent(magnitude.BiasedExponent() - kBias);
    const auto shownFor = [&](int) { return shownDigits; };
    ShownDigits shown;
    int length;
    // Few digits shown: the estimate decides nearly always. More: the exact
    // product, whose integers next to it are narrower than the estimate's
    // window, where it applies.
    if (shownDigits <= kEstimatedShownMost) {
      if (static_cast<uint32_t>(k - kEstimatedLowest) <=
              static_cast<uint32_t>(kEstimatedHighest - kEstimatedLowest) &&
          ShownByEstimate(core::UnpackNormal(magnitude), k, shownDigits, shown, length)) {
        return LayOutScientific(width, negative, shownDigits, shown, k + (length - 18), out);
      }
    } else if (k >= kExactLowest && k <= kExactHighest &&
               ShownByExactProduct(core::UnpackNormal(magnitude), k, shownFor, shown, length)) {
      return LayOutScientific(width, negative, shownDigits, shown, k + (length - 18), out);
    }
  }
  return FormatScientificBySteps(width, negative, DigitsBySteps(magnitude, true), out);
}

int FormatFixed(int32_t width, int32_t decimals, bool negative, Extended magnitude, int32_t k,
                char* out) {
  // k is the decimal exponent of the scaling's first pass (0 for a magnitude
  // below ten, which is not scaled). Where the exact product stands in, no
  // second pass follows, so k is the text's decimal exponent.
  const auto shownFor = [&](int length) { return k + 1 + (length - 18) + decimals; };
  ShownDigits shown;
  int length;
  if (core::IsNormal(magnitude) && k <= kExactHighest &&
      ShownByExactProduct(core::UnpackNormal(magnitude), k, shownFor, shown, length)) {
    return LayOutFixed(width, decimals, negative, shown, out);
  }
  const StepDigits digits = DigitsBySteps(magnitude, k != 0);
  if (digits.exponent > kLargestFixedExponent) {
    return FormatScientificBySteps(width, negative, digits, out);
  }
  length = DigitCount(digits.m);
  shown = RoundShown(digits.m, length, digits.exponent + 1 + (length - 18) + decimals);
  return LayOutFixed(width, decimals, negative, shown, out);
}

}  // namespace

DecimalScale ScaleToDecimal(Extended magnitude) {
  assert(!magnitude.SignBit() && magnitude.BiasedExponent() != core::kMaxExponent);
  DecimalScale result{0, magnitude};
  if (magnitude.IsZero()) return result;
  if (!core::IsNormal(magnitude)) {
    // A denormal (exponent field 0, read as -16383): the first pass, by the
    // operators, makes it a normal value near 1.
    result.exponent = EstimateDecimalExponent(magnitude.BiasedExponent() - kBias);
    result.scaled = steps::Scale(magnitude, -result.exponent);
  }
  core::Unpacked x{result.scaled.BiasedExponent(), result.scaled.Significand()};
  result.exponent += ScalePasses(x);
  result.scaled = core::Pack(false, x);
  return result;
}

DigitString MakeDigits(Extended scaled) {
  DigitString s;
  const uint64_t m = DigitInteger(scaled);
  s.count = DigitCount(m);
  s.leadingOne = s.count == 19;
  char buffer[24];
  const char* digits = WriteDigitsBefore(m, s.count, buffer + 24);
  std::memcpy(s.digits, digits, static_cast<size_t>(s.count));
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
  const int32_t estimate = EstimateDecimalExponent(magnitude.BiasedExponent() - kBias);
  // A fixed text whose scaling's first pass divides by 10^37 or more is the
  // scientific one: a first pass ends in (0.83, 23.9) (the estimate is within
  // 16384 * 4.7e-6 < 0.08 of e log10 2), so a second one, if any, scales by 10
  // once, and the steps' exponent is above the fixed layout's largest. Both
  // take the same steps on the magnitude, or the same shortcut.
  if ((decimals < 0) | (estimate > kLargestFixedExponent + 1)) {
    return FormatScientific(width, negative, magnitude, out);
  }
  decimals = std::min(decimals, FormatRealMaxDecimals);
  // Below ten the value itself is the scaled value: no scaling step rounds it.
  // The estimate is at most 0 exactly for the binary exponents up to 3 (values
  // below 16), and 0 for 3 itself (8 to 16): clamped at 0, it is 0 below ten
  // and the estimate from ten up, without a branch on where the value lies.
  static_assert(EstimateDecimalExponent(3) == 0 && EstimateDecimalExponent(4) == 1);
  const int32_t k = std::max(0, estimate);
  return FormatFixed(width, decimals, negative, magnitude, k, out);
}

namespace detail {

int FormatSupported(int32_t width, int32_t decimals, Extended value, char* out) {
  return FormatReal(width, decimals, value, out);
}

std::to_chars_result ToCharsAside(char* first, char* last, Extended value, int width,
                                  int decimals) noexcept {
  // The one outcome FormatReal does not have: it keeps the unit's fault, or
  // its "Nan", for these.
  if (value.IsUnsupported()) return {last, std::errc::invalid_argument};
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
