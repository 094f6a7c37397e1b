// Value to text: the field layouts, the two roundings of the digit integer and
// the half-up rounding of the digit string, the caps and the special texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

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
