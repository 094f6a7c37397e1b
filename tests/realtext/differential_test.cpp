// The software conversions against the same steps on the processor's 80-bit
// unit, over seeded random tokens and values. Skipped where long double is not
// that unit. VETSI_DIFF_SCALE (a divisor, default 1) shortens the runs for
// sanitizer and emulator builds.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "realtext/x87_reference.h"
#include "vetsi/realtext.h"

namespace vetsi {
namespace {

int Count(int full) {
  const char* scale = std::getenv("VETSI_DIFF_SCALE");
  const long divisor = scale != nullptr ? std::strtol(scale, nullptr, 10) : 1;
  return divisor > 1 ? static_cast<int>(full / divisor) : full;
}

x87::Bits BitsOf(Extended e) { return {e.SignExponent(), e.Significand()}; }

// Tokens shaped like numbers, with the parts that matter drawn often: digit
// runs around the 64-bit accumulator limit, exponents near the ends of the
// double and extended ranges and of the scaling limit, huge exponents, and
// stray units anywhere.
class TokenSource {
 public:
  explicit TokenSource(uint64_t seed) : rng_(seed) {}

  std::u16string Next() {
    std::u16string t;
    if (Chance(20)) t.append(Pick(3) + 1, u' ');
    if (Chance(3)) t += Chance(2) ? u'-' : u'+';
    Digits(t, DigitCount());
    if (Chance(2)) {
      t += u'.';
      Digits(t, DigitCount());
    }
    if (Chance(2)) {
      t += Chance(2) ? u'e' : u'E';
      if (Chance(2)) t += Chance(2) ? u'-' : u'+';
      Exponent(t);
    }
    if (Chance(8)) Stray(t);
    if (t.size() > 64) t.resize(64);
    return t;
  }

 private:
  bool Chance(unsigned n) { return rng_() % n == 0; }
  unsigned Pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }

  unsigned DigitCount() {
    switch (Pick(4)) {
      case 0:
        return Pick(4);
      case 1:
        return Pick(18) + 1;
      case 2:
        return Pick(6) + 17;  // where the integer accumulator ends
      default:
        return Pick(65);
    }
  }

  void Digits(std::u16string& t, unsigned count) {
    const bool nines = Chance(10);  // carries in every rounding
    for (unsigned i = 0; i < count; ++i) {
      t += nines ? u'9' : static_cast<char16_t>(u'0' + Pick(10));
    }
  }

  void Exponent(std::u16string& t) {
    static constexpr int kNear[] = {0,    17,   27,   28,   308,  309,  324,  325,  4931,
                                    4932, 4933, 4951, 4952, 5119, 5120, 5121, 5183, 5184};
    std::u16string digits;
    switch (Pick(4)) {
      case 0:
        digits = Text(Pick(40));
        break;
      case 1:
        digits = Text(static_cast<uint64_t>(kNear[Pick(std::size(kNear))]) + Pick(5) - 2 + 0);
        break;
      case 2:
        digits = Text(Pick(6000));
        break;
      default:
        if (Chance(4)) t += u'0';
        for (unsigned i = 0, n = Pick(25); i < n; ++i)
          digits += static_cast<char16_t>(u'0' + Pick(10));
    }
    t += digits;
  }

  static std::u16string Text(uint64_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  }

  void Stray(std::u16string& t) {
    static constexpr char16_t kStray[] = {u'.',      u'e', u'E', u'+',  u'-',  u',',
                                          u'_',      u'x', u' ', u'\t', u'\0', u'\u00A0',
                                          u'\uFF11', u'/', u':', u'0'};
    const size_t at = t.empty() ? 0 : Pick(static_cast<unsigned>(t.size() + 1));
    t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), kStray[Pick(std::size(kStray))]);
  }

  std::mt19937_64 rng_;
};

TEST(DifferentialTest, ParsingMatchesThe80BitUnit) {
  if (!x87::Available()) GTEST_SKIP() << "long double is not the x87 extended format";
  TokenSource tokens(20261214);
  const int count = Count(1000000);
  int mismatches = 0, overflows = 0, rejected = 0;
  for (int n = 0; n < count; ++n) {
    const std::u16string token = tokens.Next();
    const x87::Parsed want = x87::Parse(token);
    bool overflow = false;
    ParsedReal got;
    try {
      got = ParseRealText(token);
    } catch (const EOverflow&) {
      overflow = true;
    }
    bool same = overflow == want.overflow;
    // The byte overloads take their own path for runs of eight digits; a
    // non-ASCII unit becomes a byte of 128 or more, rejected alike.
    std::string narrow;
    for (char16_t unit : token) narrow += unit < 0x80 ? static_cast<char>(unit) : '\xA0';
    if (same && !overflow) {
      const ParsedReal bytes = ParseRealText(narrow);
      same = bytes.position == got.position && BitsOf(bytes.value) == BitsOf(got.value);
    }
    if (same && !overflow) {
      same = got.position == want.position && BitsOf(got.value) == x87::BitsOf(want.value);
      // The store into a double, where the second rounding and its overflow
      // come in.
      bool wantStoreOverflow = false;
      const double wantDouble = x87::ToDouble(want.value, wantStoreOverflow);
      // The double overloads take a shorter path for small exponents.
      const auto sameDouble = [&](auto&& parseToDouble) {
        try {
          const ParsedDouble d = parseToDouble();
          return !wantStoreOverflow && d.position == want.position &&
                 std::bit_cast<uint64_t>(d.value) == std::bit_cast<uint64_t>(wantDouble);
        } catch (const EOverflow&) {
          return wantStoreOverflow;
        }
      };
      same = same && sameDouble([&] {
               return ParsedDouble{got.value.ToDouble(), got.position};
             }) &&
             sameDouble([&] { return ParseRealTextToDouble(token); }) &&
             sameDouble([&] { return ParseRealTextToDouble(narrow); });
    }
    overflows += overflow;
    rejected += !overflow && got.position != 0;
    if (!same && ++mismatches <= 10) {
      ADD_FAILURE() << "token \"" << std::string(token.begin(), token.end()) << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << count;
  // The generator must reach every outcome, or the comparison proves little.
  EXPECT_GT(overflows, count / 1000);
  EXPECT_GT(rejected, count / 20);
}

// Doubles of every kind: any bit pattern, and values with few significant
// decimal digits (ties of the digit-string rounding), around powers of ten.
double RandomDouble(std::mt19937_64& rng) {
  switch (rng() % 4) {
    case 0:
    case 1:
      return std::bit_cast<double>(rng());
    case 2: {
      const double mantissa = static_cast<double>(rng() % 100000) + 0.5;
      return mantissa * static_cast<double>(x87::PowerOfTen(static_cast<int>(rng() % 8))) /
             static_cast<double>(x87::PowerOfTen(static_cast<int>(rng() % 12)));
    }
    default: {
      const double p = static_cast<double>(x87::PowerOfTen(static_cast<int>(rng() % 40)));
      return std::bit_cast<double>(std::bit_cast<uint64_t>(p) + rng() % 5 - 2) *
             (rng() % 2 ? 1 : -1);
    }
  }
}

TEST(DifferentialTest, FormattingMatchesThe80BitUnit) {
  if (!x87::Available()) GTEST_SKIP() << "long double is not the x87 extended format";
  std::mt19937_64 rng(1214);
  const int count = Count(1000000);
  int mismatches = 0;
  for (int n = 0; n < count; ++n) {
    const double value = RandomDouble(rng);
    const auto width = static_cast<int32_t>(rng() % 306) - 5;
    // Mostly the widths and decimals that show every digit and rounding.
    const auto decimals = static_cast<int32_t>(rng() % 3 == 0 ? rng() % 304 : rng() % 24) - 3;
    const std::string got = FormatReal(width, decimals, value);
    const std::string want = x87::Format(width, decimals, static_cast<long double>(value));
    if (got != want && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << value << " at " << width << ":" << decimals << "\n got "
                    << got << "\nwant " << want;
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << count;
}

// Extended values outside the double range: the 80-bit denormals and the
// largest exponents go through more scaling passes.
TEST(DifferentialTest, FormattingExtendedValuesMatchesThe80BitUnit) {
  if (!x87::Available()) GTEST_SKIP() << "long double is not the x87 extended format";
  std::mt19937_64 rng(80);
  const int count = Count(200000);
  int mismatches = 0;
  for (int n = 0; n < count; ++n) {
    const auto exponent = static_cast<uint16_t>(rng() % 0x7FFF);  // finite only
    uint64_t significand = rng() >> (rng() % 4 == 0 ? rng() % 64 : 0);
    // The canonical encodings: the integer bit set exactly when the exponent is not 0.
    significand =
        exponent == 0 ? significand & ~(uint64_t{1} << 63) : significand | uint64_t{1} << 63;
    const x87::Bits bits{static_cast<uint16_t>(exponent | (rng() % 2 ? 0x8000 : 0)), significand};
    const auto width = static_cast<int32_t>(rng() % 40);
    const auto decimals = static_cast<int32_t>(rng() % 30) - 3;
    const std::string got =
        FormatReal(width, decimals, Extended::FromBits(bits.signExponent, bits.significand));
    const std::string want = x87::Format(width, decimals, x87::FromBits(bits));
    if (got != want && ++mismatches <= 10) {
      ADD_FAILURE() << std::hex << bits.signExponent << "," << bits.significand << std::dec
                    << " at " << width << ":" << decimals << "\n got " << got << "\nwant " << want;
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << count;
}

}  // namespace
}  // namespace vetsi
