// vetsi::from_chars and vetsi::to_chars against the throwing calls: the
// number that from_chars finds must be the longest start of the text that the
// whole-text reading accepts, its value that reading's bits, and its errors
// exactly that reading's overflows.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "realtext/charconv_check.h"
#include "vetsi/errors.h"
#include "vetsi/realtext.h"

namespace vetsi {
namespace {

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(FromChars, ErrorsAndEnds) {
  struct Case {
    std::string text;
    std::errc error;      // for a double
    std::errc errorWide;  // for an extended value
    ptrdiff_t end;        // where the number ends (0 for none)
    const char* why;
  };
  const std::errc ok{}, none = std::errc::invalid_argument, range = std::errc::result_out_of_range;
  const Case cases[] = {
      {"", none, none, 0, "nothing"},
      {"   ", none, none, 0, "spaces alone"},
      {"-", none, none, 0, "a sign alone"},
      {" +x", none, none, 0, "a sign and no number"},
      {"e", none, none, 0, "an exponent letter without digits"},
      {"+-5", none, none, 0, "two signs"},
      {"x5", none, none, 0, "a number later in the text"},
      {"\t5", none, none, 0, "only 0x20 counts as a space"},
      {"inf", none, none, 0, "no infinity text"},
      {"5", ok, ok, 1, "a digit"},
      {"  -5x", ok, ok, 4, "spaces and a sign belong to the number"},
      {".", ok, ok, 1, "a point alone is zero"},
      {"-.e5", ok, ok, 4, "an exponent without a mantissa"},
      {"e5", ok, ok, 2, "an exponent alone is zero"},
      {"1e", ok, ok, 1, "an exponent letter without digits ends the number before it"},
      {"1e+", ok, ok, 1, "and so does one with a sign"},
      {"1e+x", ok, ok, 1, "and one with a sign and another character"},
      {"5.5.5", ok, ok, 3, "a second point"},
      {"1e5e5", ok, ok, 3, "a second exponent"},
      {"0x10", ok, ok, 1, "no hexadecimal"},
      {"1e400", range, ok, 5, "beyond a double, within the extended range"},
      {"1e400x", range, ok, 5, "the same before another character"},
      {"-1e400", range, ok, 6, "an overflow is one of magnitude"},
      {"1e4932", range, ok, 6, "the store overflows, the scaling does not"},
      {"1e4933", range, range, 6, "the scaling overflows"},
      {"1e5119", range, range, 6, "the last exponent the tables scale by"},
      {"1e5120", ok, ok, 6, "from here the scaling gives an infinity, no fault"},
      {"0e99999", ok, ok, 7, "a zero is never scaled up"},
      {"1e-400", ok, ok, 6, "too small gives zero, no fault"},
      {"1e-99999", ok, ok, 8, "far too small"},
      {"1" + Repeat('0', 5000), range, range, 5001, "the digits alone overflow"},
      {"1" + Repeat('0', 5000) + "e-5000", range, range, 5007,
       "the digits overflow before the exponent scales them down"},
      {"0." + Repeat('0', 5000) + "1e5000", ok, ok, 5008, "long fractions count their digits"},
      {"1." + Repeat('0', 4933), range, range, 4935,
       "the digits overflow on their way, though the value is 1"},
  };
  for (const Case& c : cases) {
    const char* first = c.text.data();
    const char* last = first + c.text.size();
    double value = 12.5;
    const std::from_chars_result r = from_chars(first, last, value);
    EXPECT_EQ(r.ec, c.error) << c.why;
    EXPECT_EQ(r.ptr - first, c.end) << c.why;
    if (r.ec != ok) {
      EXPECT_EQ(value, 12.5) << "value unchanged: " << c.why;
    }
    Extended wide = Extended::FromDouble(12.5);
    const std::from_chars_result w = from_chars(first, last, wide);
    EXPECT_EQ(w.ec, c.errorWide) << c.why;
    EXPECT_EQ(w.ptr, r.ptr) << c.why;
    if (w.ec != ok) {
      EXPECT_EQ(wide.ToDouble(), 12.5) << "value unchanged: " << c.why;
    }
    // Every case also holds against the whole-text reading.
    charconv::ExpectAgreement(c.text);
  }
}

TEST(FromChars, ValuesOfTheSyntaxEdges) {
  struct Case {
    const char* text;
    uint64_t bits;
  };
  for (Case c : {Case{"-.", 0x8000000000000000u}, Case{"-e5", 0x8000000000000000u},
                 Case{"5.e3", 0x40B3880000000000u}, Case{"1e6000", 0x7FF0000000000000u},
                 Case{"-1e6000", 0xFFF0000000000000u}, Case{"2e126", 0x5A27A2ECC414A040u},
                 Case{" 1e-320", 0x00000000000007E8u}}) {
    double value = 0;
    const std::from_chars_result r = from_chars(c.text, c.text + std::strlen(c.text), value);
    EXPECT_EQ(r.ec, std::errc()) << c.text;
    EXPECT_EQ(std::bit_cast<uint64_t>(value), c.bits) << c.text;
  }
}

// Texts made of the pieces of the syntax, each piece sometimes left out,
// doubled or replaced by a stray character, with exponents around the limits
// and digit runs around 19 and the extended range.
std::string RandomText(std::mt19937_64& rng) {
  const auto pick = [&](uint64_t n) { return rng() % n; };
  static const char* const kStray[] = {"x", ".", "e", "+", "-", " ", "E", "5", "\xB5"};
  static const int kExponents[] = {0, 1, 22, 308, 309, 400, 4931, 4932, 4933, 5119, 5120, 99999};
  std::string text;
  const auto digits = [&](size_t count) {
    for (size_t i = 0; i < count; ++i) text += static_cast<char>('0' + pick(10));
  };
  const auto runLength = [&] {
    const uint64_t kind = pick(16);
    return kind < 10 ? pick(5) : kind < 15 ? 15 + pick(10) : 300 + pick(5000);
  };
  if (pick(4) == 0) text += Repeat(' ', 1 + pick(3));
  if (pick(3) == 0) text += "+-"[pick(2)];
  digits(runLength());
  if (pick(2) == 0) {
    text += '.';
    digits(runLength());
  }
  if (pick(2) == 0) {
    text += "eE"[pick(2)];
    if (pick(2) == 0) text += "+-"[pick(2)];
    if (pick(5) != 0) text += std::to_string(kExponents[pick(std::size(kExponents))] + pick(3));
  }
  for (uint64_t strays = pick(3); strays > 0; --strays) {
    const size_t at = pick(text.size() + 1);
    text.insert(at, kStray[pick(std::size(kStray))]);
  }
  return text;
}

// The float: the extended reading stored to 24 bits, nearest with ties to
// even, on the subnormal grid below 2^-126, out of range from 2^128 - 2^103.
TEST(FromChars, FloatEdges) {
  struct Case {
    const char* text;
    std::errc ec;
    float value;
  };
  const Case cases[] = {
      {"0.1", std::errc(), 0.1f},
      {"-2.5", std::errc(), -2.5f},
      {"16777217", std::errc(), 16777216.0f},  // a tie: to the even neighbour
      {"16777219", std::errc(), 16777220.0f},  // a tie: up to the even one
      {"3.4028234e38", std::errc(), std::numeric_limits<float>::max()},
      {"3.40282356e38", std::errc(), std::numeric_limits<float>::max()},  // below the bound
      {"3.40282357e38", std::errc::result_out_of_range, 7.0f},            // 2^128 - 2^103 up
      {"1e39", std::errc::result_out_of_range, 7.0f},
      {"1e5120", std::errc(), std::numeric_limits<float>::infinity()},
      {"1.17549435e-38", std::errc(), std::numeric_limits<float>::min()},
      {"1.4e-45", std::errc(), std::numeric_limits<float>::denorm_min()},
      {"7.1e-46", std::errc(), std::numeric_limits<float>::denorm_min()},  // above half of it
      {"7e-46", std::errc(), 0.0f},
      {"-1e-50", std::errc(), -0.0f},
      {"x", std::errc::invalid_argument, 7.0f},
  };
  for (const Case& c : cases) {
    float value = 7.0f;
    const std::from_chars_result r = from_chars(c.text, c.text + std::strlen(c.text), value);
    EXPECT_EQ(r.ec, c.ec) << c.text;
    EXPECT_EQ(std::bit_cast<uint32_t>(value), std::bit_cast<uint32_t>(c.value)) << c.text;
  }
}

TEST(FromChars, AgreesWithTheWholeTextReadingOnRandomTexts) {
  std::mt19937_64 rng(20261214);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = RandomText(rng);
    charconv::ExpectAgreement(text);
    if (HasFailure()) FAIL() << "text \"" << text.substr(0, 80) << "\"";
  }
}

TEST(ThrowingReading, ARejectedTextNeverRaises) {
  // Whatever its digits describe: an exponent, or digits beyond the double's
  // and beyond the extended range.
  EXPECT_EQ(ParseRealTextToDouble("1e400x").position, 6);
  EXPECT_EQ(ParseRealTextToDouble("1e400x").value, 1.0);
  const ParsedDouble beyondDouble = ParseRealTextToDouble(Repeat('9', 400) + "x");
  EXPECT_EQ(beyondDouble.position, 401);
  EXPECT_EQ(beyondDouble.value, std::numeric_limits<double>::infinity());
  const ParsedReal beyondExtended = ParseRealText(Repeat('9', 5000) + "x");
  EXPECT_EQ(beyondExtended.position, 5001);
  EXPECT_TRUE(beyondExtended.value.IsInfinity());
  EXPECT_FALSE(beyondExtended.value.SignBit());
}

TEST(ThrowingReading, AnEmptyViewWithoutAddressIsRejected) {
  EXPECT_EQ(ParseRealText(std::string_view()).position, 1);
  EXPECT_EQ(ParseRealText(std::u16string_view()).position, 1);
  EXPECT_EQ(ParseRealTextToDouble(std::string_view()).position, 1);
  EXPECT_EQ(ParseRealTextToDouble(std::u16string_view()).position, 1);
  double value = 3;
  EXPECT_EQ(from_chars(nullptr, nullptr, value).ec, std::errc::invalid_argument);
  EXPECT_EQ(value, 3);
}

TEST(ThrowingReading, AnOverflowIsAStdException) {
  try {
    (void)ParseRealTextToDouble("1e400");
    ADD_FAILURE() << "no overflow";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Floating point overflow");
    EXPECT_NE(dynamic_cast<const EOverflow*>(&e), nullptr);
  }
}

TEST(ToChars, WritesFormatRealsTextOrNothing) {
  struct Case {
    int width, decimals;
    double value;
  };
  for (Case c : {Case{8, 3, 1234.5678}, Case{0, -1, -0.000123}, Case{300, 3, 5.0},
                 Case{0, 300, -1.3e36}, Case{12, 3, -HUGE_VAL}, Case{-3, 3, 5.0}}) {
    const std::string expected = FormatReal(c.width, c.decimals, c.value);
    // Exactly the room the text needs, one less, and room for the longest text.
    for (size_t room : {expected.size(), expected.size() - 1, size_t{FormatRealMaxLength}}) {
      std::string buffer(room, '#');
      char* const first = buffer.data();
      const std::to_chars_result r = to_chars(first, first + room, c.value, c.width, c.decimals);
      if (room < expected.size()) {
        EXPECT_EQ(r.ec, std::errc::value_too_large);
        EXPECT_EQ(r.ptr, first + room);
        continue;
      }
      EXPECT_EQ(r.ec, std::errc());
      EXPECT_EQ(std::string(first, r.ptr), expected) << c.width << " " << c.decimals;
    }
  }
}

}  // namespace
}  // namespace vetsi

namespace vetsi {
namespace {

// Every class of encoding through the calls that must not throw: to_chars
// with room for the longest text and with less (two paths), into a buffer of
// marks. An encoding the unit does not compute with is refused and nothing is
// written; every other one gets the text of the throwing call, which for a
// pseudo-denormal is the text of the normal value it stands for.
TEST(ToChars, EveryClassOfEncodingHasAnOutcome) {
  struct Case {
    const char* name;
    Extended value;
    bool refused;
    Extended sameTextAs;  // for a supported encoding
  };
  const auto bits = Extended::FromBits;
  const Extended smallestNormal = bits(0x0001, 0x8000000000000000u);
  const Case cases[] = {
      {"zero", bits(0x0000, 0), false, bits(0x0000, 0)},
      {"negative zero", bits(0x8000, 0), false, bits(0x8000, 0)},
      {"normal", bits(0x4000, 0xC000000000000000u), false, Extended::FromDouble(3)},
      {"denormal", bits(0x0000, 0x4000000000000000u), false, bits(0x0000, 0x4000000000000000u)},
      {"pseudo-denormal", bits(0x0000, 0x8000000000000000u), false, smallestNormal},
      {"negative pseudo-denormal", bits(0x8000, 0x8000000000000000u), false, -smallestNormal},
      {"unnormal", bits(0x4100, 0x4000000000000000u), true, {}},
      {"small unnormal", bits(0x3FFF, 0x4000000000000000u), true, {}},
      {"pseudo-zero", bits(0x0001, 0), true, {}},
      {"pseudo-infinity", bits(0x7FFF, 0), true, {}},
      {"pseudo-NaN", bits(0xFFFF, 0x4000000000000001u), true, {}},
      {"infinity", bits(0x7FFF, 0x8000000000000000u), false, Extended::FromDouble(HUGE_VAL)},
      {"negative infinity", bits(0xFFFF, 0x8000000000000000u), false,
       Extended::FromDouble(-HUGE_VAL)},
      {"quiet NaN", bits(0x7FFF, 0xC000000000000000u), false, bits(0xFFFF, 0xC000000000000001u)},
      {"signalling NaN", bits(0x7FFF, 0x8000000000000001u), false,
       bits(0xFFFF, 0xC000000000000001u)},
  };
  for (const Case& c : cases) {
    for (int decimals : {3, -1}) {
      SCOPED_TRACE(testing::Message() << c.name << ", decimals " << decimals);
      for (size_t room : {size_t{FormatRealMaxLength}, size_t{12}}) {
        std::string buffer(room, '#');
        char* const first = buffer.data();
        const std::to_chars_result r = to_chars(first, first + room, c.value, 12, decimals);
        if (c.refused) {
          EXPECT_EQ(r.ec, std::errc::invalid_argument);
          EXPECT_EQ(r.ptr, first + room);
          EXPECT_EQ(buffer, std::string(room, '#'));
          continue;
        }
        ASSERT_EQ(r.ec, std::errc());
        EXPECT_EQ(std::string(first, r.ptr), FormatReal(12, decimals, c.sameTextAs));
      }
      // The throwing call keeps the legacy outcomes: the unit's fault for an
      // unnormal or pseudo-zero, "Nan" for the all-ones exponent.
      if (c.refused && c.value.BiasedExponent() == 0x7FFF) {
        EXPECT_EQ(FormatReal(12, decimals, c.value), "         Nan");
      } else if (c.refused) {
        EXPECT_THROW((void)FormatReal(12, decimals, c.value), EInvalidOp);
      }
    }
  }
}

// Every class of double and float value, signalling NaNs among them: the
// text of the value widened exactly, never a refusal.
TEST(ToChars, EveryClassOfDoubleAndFloat) {
  const double doubles[] = {0.0,
                            -0.0,
                            1.5,
                            5e-324,
                            HUGE_VAL,
                            -HUGE_VAL,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::signaling_NaN()};
  const float floats[] = {0.0f,
                          -0.0f,
                          1.5f,
                          1e-45f,
                          HUGE_VALF,
                          -HUGE_VALF,
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::signaling_NaN()};
  char field[FormatRealMaxLength];
  for (size_t i = 0; i < std::size(doubles); ++i) {
    for (int decimals : {3, -1}) {
      SCOPED_TRACE(testing::Message() << "class " << i << ", decimals " << decimals);
      std::to_chars_result r = to_chars(field, field + sizeof field, doubles[i], 12, decimals);
      ASSERT_EQ(r.ec, std::errc());
      EXPECT_EQ(std::string(field, r.ptr), FormatReal(12, decimals, doubles[i]));
      r = to_chars(field, field + sizeof field, floats[i], 12, decimals);
      ASSERT_EQ(r.ec, std::errc());
      EXPECT_EQ(std::string(field, r.ptr),
                FormatReal(12, decimals, static_cast<double>(floats[i])));
    }
  }
}

}  // namespace
}  // namespace vetsi
