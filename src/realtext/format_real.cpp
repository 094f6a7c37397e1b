// An extended value to text in a field: fixed or scientific notation, with the
// digits that the extended format's rounding steps give (at most 18 or 19
// significant ones; every further position is "0"). This file chooses, for
// each text, between the steps (decimal_steps.h) and the shortcuts that give
// the same digits for less (exact_product.h, estimated_digits.h), then lays
// the text out (layout.h).
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "core.h"
#include "decimal_exponent.h"
#include "decimal_steps.h"
#include "estimated_digits.h"
#include "exact_product.h"
#include "layout.h"
#include "shown_digits.h"
#include "vetsi/realtext.h"

namespace vetsi {
namespace {

using core::kBias;
constexpr int32_t kLargestFixedExponent = 35;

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

int FormatReal(int32_t width, int32_t decimals, Extended value, char* out) {
  // A width of 0 or below adds no blanks anywhere and gives the smallest count
  // of scientific digits, so all such widths act as 0.
  width = std::clamp(width, 0, FormatRealMaxLength);
  if (value.BiasedExponent() == core::kMaxExponent) return LayOutSpecial(width, value, out);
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
