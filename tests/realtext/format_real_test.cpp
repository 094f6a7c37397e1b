// Value to text: the field layouts, the two roundings of the digit integer and
// the half-up rounding of the digit string, the caps and the special texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "decimal_steps.h"
#include "vetsi/realtext.h"

namespace vetsi {
namespace {

struct Case {
  int32_t width;
  int32_t decimals;
  double value;
  std::string text;
};

void ExpectTexts(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(FormatReal(c.width, c.decimals, c.value), c.text)
        << c.width << ":" << c.decimals << " of " << c.value;
  }
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FormatRealTest, TheDialoguesField) {
  ExpectTexts({
      {8, 3, 0.0, "   0.000"},
      {8, 3, -0.0, "  -0.000"},
      {8, 3, 5, "   5.000"},
      {8, 3, -1.5, "  -1.500"},
      {8, 3, 0.0005, "   0.001"},
      {8, 3, 0.0015, "   0.002"},
      // Below the half-way point by less than half a unit of the 17th decimal:
      // the digit string still rounds up.
      {8, 3, 0.0045, "   0.005"},
      {8, 3, 2.0005, "   2.001"},
      {8, 3, 2.0585, "   2.059"},
      {8, 3, 1.0625, "   1.063"},  // an exact half rounds away from zero
      {8, 3, -1.0625, "  -1.063"},
      {8, 3, -0.0004, "  -0.000"},
      {8, 3, 1234.5678, "1234.568"},
      {8, 3, 12.6, "  12.600"},
      {8, 3, 99999.9995, "100000.000"},
      {8, 3, 123456789, "123456789.000"},
      {8, 3, 1e17, "100000000000000000.000"},
      {8, 3, 1e18, "1000000000000000000.000"},
      {8, 3, 1e19, "10000000000000000000.000"},
      {8, 3, 123456789012345678901.0, "123456789012345684000.000"},
      {8, 3, 1e35, "99999999999999996900000000000000000.000"},
      {8, 3, 9.999999e35, "999999900000000013000000000000000000.000"},
      {8, 3, 1e36, "1000000000000000042000000000000000000.000"},
      {8, 3, std::nextafter(std::ldexp(1.0, 120), 0.0),
       "1329227995784915725000000000000000000.000"},
      {8, 3, std::ldexp(1.0, 120), " 1.3E+0036"},
      {8, 3, 1.26e38, " 1.3E+0038"},
      {8, 3, 9.96e40, " 1.0E+0041"},
      {8, 3, 1.5e300, " 1.5E+0300"},
      {8, 3, -1.5e300, "-1.5E+0300"},
      {8, 3, DBL_MAX, " 1.8E+0308"},
      {8, 3, 0.00001, "   0.000"},
      {8, 3, std::numeric_limits<double>::denorm_min(), "   0.000"},
      {8, 3, kInf, "    +Inf"},
      {8, 3, -kInf, "    -Inf"},
      {8, 3, kNaN, "     Nan"},
      {8, 3, -kNaN, "     Nan"},
  });
}

TEST(FormatRealTest, OtherWidthsAndDecimals) {
  const double third = 1.0 / 3.0;
  ExpectTexts({
      {0, -1, 1234.5678, " 1.2E+0003"},
      {15, -1, 1234.5678, " 1.234568E+0003"},
      {26, -1, 1234.5678, " 1.23456780000000003E+0003"},
      {30, -1, 1234.5678, "     1.23456780000000003E+0003"},
      {0, -1, 0.0, " 0.0E+0000"},
      {0, -1, -0.0, "-0.0E+0000"},
      {0, -1, -0.000123, "-1.2E-0004"},
      {0, -1, 12.6, " 1.3E+0001"},
      {12, -1, std::numeric_limits<double>::denorm_min(), " 4.941E-0324"},
      {-3, -1, 5, " 5.0E+0000"},
      {10, 0, 2.5, "         3"},
      {0, 0, 0.5, "1"},
      {0, 0, -0.4, "-0"},
      {0, 0, 1e36, "1000000000000000042000000000000000000"},
      {0, 20, 0.1 + 0.2, "0.30000000000000004000"},
      {0, 17, third, "0.33333333333333331"},
      {0, 18, third, "0.333333333333333310"},
      {4, 3, 5, "5.000"},
      {-3, 3, 5, "5.000"},
      {300, 3, 5, std::string(250, ' ') + "5.000"},  // the field stops at 255
      {0, 300, 0.1, "0.10000000000000001" + std::string(199, '0')},
      {0, 300, -1.3e36, "-1300000000000000070000000000000000000." + std::string(216, '0')},
      {2, 3, kInf, "+Inf"},
      {-5, 3, kInf, "+Inf"},
      {12, 3, -kInf, "        -Inf"},
      {8, -1, kNaN, "     Nan"},
      {INT32_MIN, INT32_MIN, -2.5, "-2.5E+0000"},
      {INT32_MAX, INT32_MAX, 1.0, std::string(255 - 218, ' ') + "1." + std::string(216, '0')},
      // 9.5 in scientific at two digits carries into the exponent.
      {10, -1, 9.96, " 1.0E+0001"},
      {0, -1, 9.99e-5, " 1.0E-0004"},
  });
}

TEST(FormatRealTest, ExtendedValuesBeyondTheDoubleRange) {
  const Extended largest = Extended::FromBits(0x7FFE, 0xFFFFFFFFFFFFFFFF);
  EXPECT_EQ(FormatReal(10, -1, largest), " 1.2E+4932");
  EXPECT_EQ(FormatReal(8, 3, -largest), "-1.2E+4932");
  const Extended smallestSubnormal = Extended::FromBits(0, 1);
  EXPECT_EQ(FormatReal(12, -1, smallestSubnormal), " 3.645E-4951");
  EXPECT_EQ(FormatReal(8, 3, smallestSubnormal), "   0.000");
}

// The text by the steps written out, from the public ScaleToDecimal and
// MakeDigits: the digit string rounded half up as a string, then laid out.
// Fixed notation for decimals >= 0 (magnitudes below 2^120), scientific
// otherwise.
std::string ByTheSteps(int32_t width, int32_t decimals, Extended x) {
  const Extended magnitude =
      Extended::FromBits(static_cast<uint16_t>(x.BiasedExponent()), x.Significand());
  const bool fixed = decimals >= 0;
  const DecimalScale scale = fixed && magnitude < Extended::FromDouble(10)
                                 ? DecimalScale{0, magnitude}
                                 : ScaleToDecimal(magnitude);
  const DigitString s = MakeDigits(scale.scaled);
  std::string digits(s.digits, static_cast<size_t>(s.count));
  const int shown =
      fixed ? scale.exponent + 1 + (s.count - 18) + decimals : std::clamp(width - 8, 2, 18);
  bool carry = false;
  if (static_cast<size_t>(shown) < digits.size()) {
    carry = digits[static_cast<size_t>(shown)] >= '5';
    digits.resize(static_cast<size_t>(shown));
    for (size_t i = digits.size(); carry && i-- > 0;) {
      carry = digits[i] == '9';
      digits[i] = carry ? '0' : static_cast<char>(digits[i] + 1);
    }
    if (carry) digits = "1" + digits;
  }
  digits.resize(std::max(digits.size(), static_cast<size_t>(shown)), '0');
  std::string text = x.SignBit() ? "-" : fixed ? "" : " ";
  if (fixed) {
    const size_t integer = digits.size() - static_cast<size_t>(decimals);
    text.append(digits, 0, integer);
    if (decimals > 0) text.append(".").append(digits, integer);
  } else {
    const int exponent = scale.exponent + (s.count - 18) + (carry ? 1 : 0);
    const std::string magnitudeDigits = std::to_string(std::abs(exponent));
    text.append(digits, 0, 1).append(".").append(digits, 1, static_cast<size_t>(shown - 1));
    text.append(exponent < 0 ? "E-" : "E+").append(4 - magnitudeDigits.size(), '0');
    text.append(magnitudeDigits);
  }
  return std::string(static_cast<size_t>(std::max(0, width - static_cast<int>(text.size()))), ' ') +
         text;
}

// The text by the steps written out, fixed notation included where the
// steps' decimal exponent passes 35 and the fixed text gives way to the
// scientific one of the same width.
std::string ByTheStepsAnyMagnitude(int32_t width, int32_t decimals, Extended x) {
  const Extended magnitude =
      Extended::FromBits(static_cast<uint16_t>(x.BiasedExponent()), x.Significand());
  const bool scientific = decimals >= 0 && !(magnitude < Extended::FromDouble(10)) &&
                          ScaleToDecimal(magnitude).exponent > 35;
  return ByTheSteps(width, scientific ? -1 : decimals, x);
}

// Fixed texts of up to 12 digits take a short layout, the others the general
// one: both against the steps written out, on each side of each of its
// conditions (12 and 13 digits, with a carry among them; zeros after the
// digits; widths of 16, 17, 239 and 240; no decimals and 11 of them), and of
// both signs.
TEST(FormatRealTest, ShortAndLongFixedLayoutsFollowTheSteps) {
  const double values[] = {0.0,
                           5.0,
                           2.5,
                           0.0004,
                           123456789.0125,
                           1234567890.5,
                           99999999.9996,
                           999999999.9996,
                           0.12345678901,
                           1.5e-300,
                           123456789012.4,
                           1234567890123.4,
                           1e17,
                           1.5e20};
  for (const double value : values) {
    for (const int32_t decimals : {0, 1, 3, 11, 12, 20}) {
      for (const int32_t width : {0, 8, 16, 17, 239, 240, 255}) {
        for (const double v : {value, -value}) {
          const Extended x = Extended::FromDouble(v);
          ASSERT_EQ(FormatReal(width, decimals, x), ByTheSteps(width, decimals, x))
              << width << ":" << decimals << " of " << v;
        }
      }
    }
  }
}

// The shown digits come straight from the exact product x * 10^(17 - k) where
// both integers next to it round to the same digits, and from the steps
// elsewhere. Both against the steps written out, at the edges of the short
// way: the digit integer just below 10^18, where its length is in doubt; a
// first scaling pass that ends at 16 or rounds up to it, where a second one
// follows; the decimal
// exponents at both ends of the exact range; and, drawn at random, digit
// integers one below a rounding boundary, where the digits are in doubt
// (with 16 decimals below ten, every tenth value).
TEST(FormatRealTest, ShownDigitsFollowTheSteps) {
  const auto check = [](int32_t width, int32_t decimals, Extended x) {
    ASSERT_EQ(FormatReal(width, decimals, x), ByTheSteps(width, decimals, x))
        << width << ":" << decimals << " of " << std::hex << x.SignExponent() << ","
        << x.Significand();
  };
  const std::vector<Extended> edges = {
      Extended::FromBits(0x4002, 0x9FFFFFFFFFFFFFFF),  // 10 - 2^-60: 10^18 - 0.09
      Extended::FromBits(0x4002, 0x9FFFFFFFFFFFFFF8),  // 10 - 2^-57: 10^18 - 0.69
      Extended::FromDouble(16000),
      Extended::FromDouble(16383.999),
      Extended::FromDouble(159.99999999999997),
      Extended::FromDouble(1.6e18),
      Extended::FromDouble(std::nextafter(1.6e18, 0.0)),
      Extended::FromDouble(1e18),
      Extended::FromDouble(std::ldexp(1.0, 60)),
      Extended::FromDouble(std::ldexp(1.0, 59)),
      Extended::FromDouble(std::ldexp(1.0, -33)),
      Extended::FromDouble(std::ldexp(1.0, -34)),
      Extended::FromDouble(std::ldexp(1.9, -34)),
      Extended::FromDouble(1e-10),
  };
  for (const Extended& x : edges) {
    for (const int32_t decimals : {-1, 0, 3, 16, 17, 20}) {
      for (const int32_t width : {0, 10, 26}) {
        check(width, decimals, x);
        check(width, decimals, -x);
      }
    }
  }
  std::mt19937_64 rng(2020);
  for (int i = 0; i < 100000; ++i) {
    const double below10 = 1 + static_cast<double>(rng() >> 11) * 0x1p-53 * 9;
    check(0, 16, Extended::FromDouble(below10));
    check(26, -1, Extended::FromDouble(below10 + 6));  // 18 of 19 digits shown
    const double anywhere = std::ldexp(1 + static_cast<double>(rng() >> 11) * 0x1p-53,
                                       static_cast<int>(rng() % 110) - 45);
    check(static_cast<int32_t>(rng() % 30), static_cast<int32_t>(rng() % 22) - 1,
          Extended::FromDouble(anywhere));
    check(8, 3, Extended::FromDouble(static_cast<double>(rng() % 10000000) / 100));
  }
}

// With at most 15 digits shown, a scientific text's digits come from one
// product by a rounded power of ten where every value within the window that
// holds the steps' digit integer rounds to the same digits, and from the steps
// elsewhere. Both against the steps written out, at rounding boundaries of 2,
// 3 and 15 digits and at powers of ten across the estimated range (a second
// pass after a first that ends below 1 or at 16 and above, the exact range,
// the subnormal doubles' exponents, the range's ends and one beyond): every
// extended value within 300 units of the last place of each, so that about
// a hundred of them fall in the window and the steps decide, on both sides;
// and the fixed texts of the same values, which from 10^37 up are the
// scientific ones.
TEST(FormatRealTest, EstimatedDigitsFollowTheSteps) {
  const std::vector<std::string> boundaries = {
      // rounding boundaries of two digits and powers of ten
      "1.25E100", "9.95E-100", "1E100", "1E-200", "3.45E300", "1.75E-300",
      // a second pass by 10, after a first that ends at 16 and above, or below 1
      "1.95E205", "1.65E264", "1E-205", "9.975E-206", "1E-264",
      // the exact range and its ends
      "1.25E5", "1.05E17", "1.25E-10", "9.55E-11",
      // the subnormal doubles' exponents, the range's ends, and beyond them
      "4.5E-324", "2.5E-323", "1.75E308", "1.15E-308", "5.5E-325", "1.5E309",
      // where fixed texts become scientific ones (first passes by 10^35 to
      // 10^38)
      "1E36", "9.95E36", "1.05E37", "1.25E38", "1E4000",
      // rounding boundaries of 15 digits
      "1.234567890123455E150", "9.999999999999995E-150", "1.0005E-60"};
  for (const std::string& boundary : boundaries) {
    const Extended center = ParseRealText(boundary).value;
    for (int64_t d = -300; d <= 300; ++d) {
      const Extended x = Extended::FromBits(center.SignExponent(),
                                            center.Significand() + static_cast<uint64_t>(d));
      for (const int32_t width : {0, 11, 12, 23}) {
        for (const Extended v : {x, -x}) {
          ASSERT_EQ(FormatReal(width, -1, v), ByTheSteps(width, -1, v))
              << boundary << " + " << d << " at width " << width;
        }
      }
      // Fixed texts from 10^37 up are scientific ones, by the same shortcut.
      for (const int32_t width : {8, 24}) {
        ASSERT_EQ(FormatReal(width, 3, x), ByTheStepsAnyMagnitude(width, 3, x))
            << boundary << " + " << d << " at width " << width << " with 3 decimals";
      }
    }
  }
}

TEST(MakeDigitsTest, TheDigitIntegerAndItsLeadingOne) {
  const auto digits = [](double v) {
    const DigitString s = MakeDigits(Extended::FromDouble(v));
    return std::string(s.digits, static_cast<size_t>(s.count));
  };
  EXPECT_EQ(digits(0), "000000000000000000");
  EXPECT_EQ(digits(1), "100000000000000000");
  EXPECT_EQ(digits(0.5), "050000000000000000");
  EXPECT_EQ(digits(12.5), "1250000000000000000");
  EXPECT_EQ(digits(15.999999999999998), "1599999999999999822");
  // Just below ten (10 - 2^-60) the product rounds to 10^18 itself: a "1" and
  // 18 zeros.
  const DigitString belowTen = MakeDigits(Extended::FromBits(0x4002, 0x9FFFFFFFFFFFFFFF));
  EXPECT_EQ(std::string(belowTen.digits, 19), "1000000000000000000");
  EXPECT_EQ(belowTen.count, 19);
  EXPECT_TRUE(MakeDigits(Extended::FromDouble(10.0)).leadingOne);
  EXPECT_FALSE(MakeDigits(Extended::FromDouble(9.5)).leadingOne);
}

TEST(ScaleToDecimalTest, EstimatesWithTheFixedFactor) {
  // 2^681 (about 1.0033e205): the factor 19728/65536 estimates 10^204 where
  // log10 2 would give 205, and 10.033 ends the loop: scaled values reach 16.
  const DecimalScale s = ScaleToDecimal(Extended::FromDouble(std::ldexp(1.0, 681)));
  EXPECT_EQ(s.exponent, 204);
  EXPECT_NEAR(s.scaled.ToDouble(), 10.0329, 0.0001);
  EXPECT_EQ(ScaleToDecimal(Extended()).exponent, 0);
  const DecimalScale fifteen = ScaleToDecimal(Extended::FromDouble(15.0));
  EXPECT_EQ(fifteen.exponent, 0);
  EXPECT_EQ(fifteen.scaled.ToDouble(), 15.0);
}

}  // namespace
}  // namespace vetsi
