// The writer's steps, each rounding as the extended operations round: the
// passes that scale a magnitude near 1, and the digit integer.
#include "decimal_steps.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "core.h"
#include "decimal_exponent.h"
#include "digit_writing.h"
#include "powers_of_ten.h"
#include "scale_steps.h"

namespace vetsi {
namespace {

using core::kBias;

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

}  // namespace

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

}  // namespace vetsi
