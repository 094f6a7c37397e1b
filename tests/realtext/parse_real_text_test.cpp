// Text to value: the syntax, the rejection positions and values, and results
// whose bits follow from the rounding steps rather than from the nearest double.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

#include "powers_of_ten.h"
#include "scale_steps.h"
#include "vetsi/realtext.h"
#include "wide_int.h"

namespace vetsi {
namespace {

uint64_t DoubleBits(double d) { return std::bit_cast<uint64_t>(d); }

std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

struct Accepted {
  const char* text;
  uint64_t bits;  // of the double the value is stored as
};

TEST(ParseRealTextTest, AcceptedTextsGiveTheseDoubles) {
  const Accepted cases[] = {
      {"5", 0x4014000000000000},
      {"+5", 0x4014000000000000},
      {"-5", 0xC014000000000000},
      {"5.", 0x4014000000000000},
      {".5", 0x3FE0000000000000},
      {"-.5", 0xBFE0000000000000},
      {"5.e3", 0x40B3880000000000},
      {"5E+3", 0x40B3880000000000},
      {"5e-3", 0x3F747AE147AE147B},
      {"   12", 0x4028000000000000},  // leading spaces are passed over
      {".", 0},
      {"e5", 0},
      {".e5", 0},
      {"-.", 0x8000000000000000},
      {"-e5", 0x8000000000000000},
      {"-0", 0x8000000000000000},
      {"0.1", 0x3FB999999999999A},
      {"123.456", 0x405EDD2F1A9FBE77},
      // The extended result lies halfway between two doubles; the store's tie
      // goes to even, not to the double nearest the text (5A27A2ECC414A03F).
      {"2e126", 0x5A27A2ECC414A040},
      // Accumulating rounds the fraction away: exactly 2^53 + 1, then a tie.
      {"9007199254740993.00001", 0x4340000000000000},
      {"9007199254740993", 0x4340000000000000},
      {"1234567890123456789012345678901234567890123456789012345678901234", 0x4D080230187937A3},
      {"1000000000000000000000000000000000000000000000000000000000000000", 0x4D03726987666191},
      {"1e-320", 0x00000000000007E8},
      {"2.4703282292062328e-324", 0x0000000000000001},
      {"2.4703282292062327e-324", 0},
      {"1.7976931348623158e308", 0x7FEFFFFFFFFFFFFF},
      // Exponents of 5120 and more act alike, after the fraction digits are
      // subtracted from the written exponent's exact value.
      {"1e5120", 0x7FF0000000000000},
      {"5e5120", 0x7FF0000000000000},
      {"0.1e5121", 0x7FF0000000000000},
      {"1e4294967296", 0x7FF0000000000000},
      // Leading zeros of a long exponent count for nothing.
      {"1e00000000000000000003", 0x408F400000000000},
      {"1e00000000000000000000", 0x3FF0000000000000},
      {"1e-00000000000000000000000001", 0x3FB999999999999A},
      {"1e000000000000000000000000000000000000000000000000000000005120", 0x7FF0000000000000},
      {"-1e5120", 0xFFF0000000000000},
      {"0e5120", 0},
      {"-0e9999999999", 0x8000000000000000},
      {"1e-400", 0},
      {"1e-5000", 0},
      {"1e-5119", 0},
      {"1e-5120", 0},
      {"-1e-400", 0x8000000000000000},
      {"1e-99999999999999999999", 0},
      {"10e-1", 0x3FF0000000000000},
      {"1e00000000000000000000000000000000000000000000000000000000000003", 0x408F400000000000},
  };
  for (const Accepted& c : cases) {
    const ParsedDouble narrow = ParseRealTextToDouble(std::string_view(c.text));
    const ParsedDouble wide = ParseRealTextToDouble(Widen(c.text));
    EXPECT_EQ(narrow.position, 0) << c.text;
    EXPECT_EQ(wide.position, 0) << c.text;
    EXPECT_EQ(DoubleBits(narrow.value), c.bits) << c.text;
    EXPECT_EQ(DoubleBits(wide.value), c.bits) << c.text;
  }
}

struct Rejected {
  std::u16string_view text;
  int position;
  double value;  // the accumulator at the rejection: digits so far, unscaled, unsigned
};

TEST(ParseRealTextTest, RejectedTextsGiveThePositionAndTheDigitsSoFar) {
  const Rejected cases[] = {
      {u"", 1, 0},
      {u"   ", 4, 0},
      {u"1e", 3, 1},
      {u"1e+", 4, 1},
      {u"e", 2, 0},
      {u"-", 2, 0},
      {u"+", 2, 0},
      {u"+-5", 2, 0},
      {u"5-", 2, 5},
      {u"1,5", 2, 1},
      {u"0x10", 2, 0},
      {u"$10", 1, 0},
      {u"1_000", 2, 1},
      {u"5.5.5", 4, 55},
      {u"5e1.5", 4, 5},
      {u"-12.5e", 7, 125},  // fraction digits count, sign and scale do not
      {u"1e400x", 6, 1},
      {u"12.34e-5000x", 12, 1234},  // rejected before any scaling
      {u"\uFF11", 1, 0},            // full-width one
      {u"5\u00A0", 2, 5},
      {u"5 ", 2, 5},
      {u" -5e-+3", 6, 5},
      {u"12E5e", 5, 12},
      {u"99999999999999999999x", 21, 1e20},
  };
  for (const Rejected& c : cases) {
    const ParsedReal parsed = ParseRealText(c.text);
    EXPECT_EQ(parsed.position, c.position) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(parsed.value.ToDouble(), c.value) << std::string(c.text.begin(), c.text.end());
    EXPECT_FALSE(parsed.value.SignBit());
  }
  // A byte of 128 or more is not a character of the syntax.
  EXPECT_EQ(ParseRealText(std::string_view("5\xA0")).position, 2);
  EXPECT_EQ(ParseRealText(std::string_view("\xEF\xBC\x91")).position, 1);
}

TEST(ParseRealTextTest, ScalingBeyondTheExtendedRangeOverflows) {
  for (const char* text : {"1.19e4932", "1e4933", "1e5000", "1e5119", "0.5e5120", "-1e5119"}) {
    EXPECT_THROW((void)ParseRealText(std::string_view(text)), EOverflow) << text;
  }
  // Within the extended range, past the double range: the store overflows.
  for (const char* text : {"1.7976931348623159e308", "1e4932"}) {
    EXPECT_NO_THROW((void)ParseRealText(std::string_view(text))) << text;
    EXPECT_THROW((void)ParseRealTextToDouble(std::string_view(text)), EOverflow) << text;
  }
}

TEST(ParseRealTextTest, ExtendedResultBits) {
  struct Case {
    const char* text;
    uint16_t signExponent;
    uint64_t significand;
  };
  const Case cases[] = {
      // 2^64 - 1 is the last accumulator that needs no rounding; one more digit
      // rounds the product by ten, then the sum.
      {"18446744073709551615", 0x403E, 0xFFFFFFFFFFFFFFFF},
      {"184467440737095516159", 0x4042, 0xA000000000000000},
      // Two roundings (after the product, after the sum) give one unit more
      // than rounding the whole number once (...E64B).
      {"67071635982607948077", 0x4040, 0xE8B394642FE9E64C},
      {"18446744073709551616", 0x403F, 0x8000000000000000},
      {"1e28", 0x405C, 0x813F3978F8940984},
      {"1e4608", 0x7BCA, 0xAE3511626ED559F0},
      {"-0", 0x8000, 0},
  };
  for (const Case& c : cases) {
    const ParsedReal parsed = ParseRealText(std::string_view(c.text));
    EXPECT_EQ(parsed.position, 0) << c.text;
    EXPECT_EQ(parsed.value.SignExponent(), c.signExponent) << c.text;
    EXPECT_EQ(parsed.value.Significand(), c.significand) << c.text;
  }
}

// The steps written out with Extended's operators: every digit one rounded
// multiplication by ten and one rounded addition, then at most three rounded
// table steps, the sign, and the store. Throws EOverflow where they do.
double StepByStep(const std::string& digits, int32_t exponent, bool negative) {
  Extended value;
  for (const char digit : digits) {
    value = value * PowersOfTen1[1] + Extended::FromDouble(digit - '0');
  }
  const uint32_t m = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
  const Extended factors[] = {PowersOfTen1[m % 32], PowersOfTen32[(m / 32) % 16],
                              PowersOfTen512[m / 512]};
  for (const Extended factor : factors) {
    if (factor.Significand() == PowersOfTen1[0].Significand() &&
        factor.SignExponent() == PowersOfTen1[0].SignExponent()) {
      continue;  // an index of 0: no step
    }
    value = exponent < 0 ? value / factor : value * factor;
  }
  return (negative ? -value : value).ToDouble();
}

// Reading to a double takes the integer path for up to 19 digits whose result
// is a normal double, and the extended operators otherwise: random numbers of
// both kinds, from the subnormal doubles to beyond the double range, against
// the steps written out.
TEST(ParseRealTextTest, BothPathsFollowTheSteps) {
  std::mt19937_64 rng(1214);
  for (int i = 0; i < 100000; ++i) {
    const size_t count = 1 + rng() % (i % 4 == 0 ? 40 : 19);
    std::string digits;
    for (size_t k = 0; k < count; ++k) digits += static_cast<char>('0' + rng() % 10);
    const size_t point = rng() % (count + 1);
    const int written = static_cast<int>(rng() % 700) - 350;
    const bool negative = rng() % 2 == 0;
    std::string text = negative ? "-" : "";
    text.append(digits, 0, point).append(".").append(digits, point);
    text.append("e").append(std::to_string(written));
    const int32_t exponent = written - static_cast<int32_t>(count - point);
    double want = 0;
    bool overflow = false;
    try {
      want = StepByStep(digits, exponent, negative);
    } catch (const EOverflow&) {
      overflow = true;
    }
    if (overflow) {
      EXPECT_THROW((void)ParseRealTextToDouble(std::string_view(text)), EOverflow) << text;
      continue;
    }
    const ParsedDouble got = ParseRealTextToDouble(std::string_view(text));
    ASSERT_EQ(got.position, 0) << text;
    ASSERT_EQ(DoubleBits(got.value), DoubleBits(want)) << text;
  }
}

// A run of digits is taken eight bytes at a time, in a register, while eight
// bytes remain before the text's end; in its last seven, from the word that
// ends the text where the text has eight bytes or more and the run three or
// more, and byte by byte otherwise; an integer's run that ends at a point
// inside a word, after any count of its digits there but one, takes the digits
// that fill the word after the point with it. A sign is passed over by a
// branch, or, where nine bytes or more follow it, chosen between two loaded
// words. Every split of up to 24 digits around the point, with no sign, "-" and
// "+", read as the whole text (the runs' ends among its last bytes) and
// followed by bytes that end the number (each run's end inside a word, after it
// a byte just outside the digits, one of 128 or more, or a zero), against the
// steps written out.
TEST(ParseRealTextTest, DigitRunsInAWordOrByteByByteFollowTheSteps) {
  const std::string digits = "987654321012345678909876";
  const std::string ends[] = {"",           " 1234567",   "/1234567",          ":1234567",
                              "\x80_23456", "\xff_23456", std::string(8, '\0')};
  for (size_t integer = 0; integer <= digits.size(); ++integer) {
    for (size_t fraction = 0; integer + fraction <= digits.size(); ++fraction) {
      if (integer + fraction == 0) continue;
      for (const std::string sign : {"", "-", "+"}) {
        const std::string number =
            sign + digits.substr(0, integer) + "." + digits.substr(integer, fraction);
        const double want = StepByStep(digits.substr(0, integer + fraction),
                                       -static_cast<int32_t>(fraction), sign == "-");
        for (const std::string& end : ends) {
          const std::string text = number + end;
          double got = -1;
          const auto [ptr, ec] = vetsi::from_chars(text.data(), text.data() + text.size(), got);
          ASSERT_EQ(ec, std::errc()) << text;
          ASSERT_EQ(ptr - text.data(), static_cast<ptrdiff_t>(number.size())) << text;
          ASSERT_EQ(DoubleBits(got), DoubleBits(want)) << text;
        }
        EXPECT_EQ(DoubleBits(ParseRealTextToDouble(std::string_view(number)).value),
                  DoubleBits(want))
            << number;
      }
    }
  }
}

// Short decimal fractions: up to four places one rounding straight to the
// double would give the same as the two roundings of the steps, which from six
// places on can give another double. One to six places against the steps
// written out, with integers of every length up to 64 bits.
TEST(ParseRealTextTest, ShortFractionsFollowTheSteps) {
  std::mt19937_64 rng(53);
  const auto check = [](uint64_t n, int places, bool negative) {
    std::string digits = std::to_string(n);
    std::string text = negative ? "-" : "";
    if (static_cast<size_t>(places) < digits.size()) {
      const size_t point = digits.size() - static_cast<size_t>(places);
      text.append(digits, 0, point).append(".").append(digits, point);
    } else {
      text.append(digits).append("e-").append(std::to_string(places));
    }
    const ParsedDouble got = ParseRealTextToDouble(std::string_view(text));
    ASSERT_EQ(got.position, 0) << text;
    ASSERT_EQ(DoubleBits(got.value), DoubleBits(StepByStep(digits, -places, negative))) << text;
  };
  for (int places = 1; places <= 6; ++places) {
    for (const uint64_t n : {uint64_t{1}, uint64_t{5}, (uint64_t{1} << 53) + 1, UINT64_MAX}) {
      check(n, places, false);
    }
  }
  // Six places, quotients within half a 64-bit step above a midpoint between
  // two doubles whose even neighbour lies below: n = (odd * 5^6 + 7) / 16 and
  // (odd * 5^6 + 3) / 16 for odd = 16m + 1 and 16m + 5 just above 2^53. The
  // two roundings round down where rounding once would round up.
  for (uint64_t m = uint64_t{1} << 49; m < (uint64_t{1} << 49) + 1000; ++m) {
    check(15625 * m + 977, 6, false);
    check(15625 * m + 4883, 6, true);
  }
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = rng();
    const uint64_t n = bits >> (rng() % 64);  // every length up to 64 bits
    const int places = 1 + static_cast<int>(rng() % 6);
    check(n, places, rng() % 2 == 0);
  }
}

// One division step and the store are decided from an estimate of the
// quotient, except where its low 11 bits are 0x3FE to 0x400: near a midpoint
// between two doubles the steps decide. Quotients by 10^1 to 10^19 close to
// such midpoints, from below and from above, meet each of those three
// positions many times, and at each of them some give another double than the
// estimate would; the rest take the estimate.
TEST(ParseRealTextTest, QuotientsNearAMidpointFollowTheSteps) {
  std::mt19937_64 rng(2020);
  uint64_t power = 1;
  for (int k = 1; k <= 19; ++k) {
    power *= 10;
    for (int i = 0; i < 2000; ++i) {
      // A midpoint between two doubles, (2h + 1) / 2, times 10^k, moved into
      // 64 bits: the integers around it divided by 10^k lie near the midpoint
      // scaled by a power of two, where the store's rounding is as close.
      const uint64_t h = (rng() >> 11) | (uint64_t{1} << 52);
      const wide::U128 m = wide::Multiply(2 * h + 1, power);
      const int length = 128 - (m.hi != 0 ? std::countl_zero(m.hi) : 64 + std::countl_zero(m.lo));
      const int shift = std::max(1, length - 64 + static_cast<int>(rng() % 8));
      const uint64_t base =
          shift >= 64 ? m.hi >> (shift - 64) : (m.hi << 1 << (63 - shift)) | (m.lo >> shift);
      for (uint64_t n = base - 3; n != base + 4; ++n) {
        if (n == 0) continue;
        const std::string digits = std::to_string(n);
        const std::string text = digits + "e-" + std::to_string(k);
        const ParsedDouble got = ParseRealTextToDouble(std::string_view(text));
        ASSERT_EQ(got.position, 0) << text;
        ASSERT_EQ(DoubleBits(got.value), DoubleBits(StepByStep(digits, -k, false))) << text;
      }
    }
  }
}

TEST(ScaleByPowerOfTenTest, LimitsAndSigns) {
  const Extended two = Extended::FromDouble(2);
  EXPECT_EQ(ScaleByPowerOfTen(two, 0).Significand(), two.Significand());
  EXPECT_TRUE(ScaleByPowerOfTen(two, PowerOfTenLimit).IsInfinity());
  EXPECT_TRUE(ScaleByPowerOfTen(two, INT32_MAX).IsInfinity());
  EXPECT_TRUE(ScaleByPowerOfTen(two, -PowerOfTenLimit).IsZero());
  EXPECT_TRUE(ScaleByPowerOfTen(two, INT32_MIN).IsZero());
  EXPECT_TRUE(ScaleByPowerOfTen(Extended(), PowerOfTenLimit).IsZero());
  EXPECT_EQ(ScaleByPowerOfTen(two, 3).ToDouble(), 2000.0);
  EXPECT_EQ(ScaleByPowerOfTen(two, -1).ToDouble(), 0.2);
  // Below the normal range the quotients go subnormal without a fault.
  EXPECT_EQ(ScaleByPowerOfTen(two, -4940).BiasedExponent(), 0);
  EXPECT_THROW((void)ScaleByPowerOfTen(two, 5119), EOverflow);
}

}  // namespace
}  // namespace vetsi
