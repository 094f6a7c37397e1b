// Re-derives every table entry from the exact power of ten, with a plain
// big-integer product, so an edited or mis-generated table cannot pass.
#include "powers_of_ten.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "wide_int.h"

namespace vetsi {
namespace {

// Little-endian 32-bit limbs.
using BigInt = std::vector<uint32_t>;

BigInt PowerOfTen(int k) {
  BigInt n{1};
  for (int i = 0; i < k; ++i) {
    uint64_t carry = 0;
    for (uint32_t& limb : n) {
      const uint64_t t = uint64_t{limb} * 10 + carry;
      limb = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) n.push_back(static_cast<uint32_t>(carry));
  }
  return n;
}

int BitLength(const BigInt& n) {
  int top = 31;
  while (((n.back() >> top) & 1) == 0) --top;
  return static_cast<int>(n.size() - 1) * 32 + top + 1;
}

bool Bit(const BigInt& n, int i) {
  return i >= 0 && ((n[static_cast<size_t>(i / 32)] >> (i % 32)) & 1) != 0;
}

struct Nearest {
  uint16_t signExponent;
  uint64_t significand;
  bool tie;
};

// The extended value nearest to n: top 64 bits, rounded on the rest.
Nearest NearestExtended(const BigInt& n) {
  const int length = BitLength(n);
  uint64_t significand = 0;
  for (int i = 0; i < 64; ++i) {
    significand = (significand << 1) | (Bit(n, length - 1 - i) ? 1 : 0);
  }
  const int roundBit = length - 65;
  bool sticky = false;
  for (int i = 0; i < roundBit; ++i) sticky = sticky || Bit(n, i);
  int exponent = length - 1;
  const bool half = Bit(n, roundBit);
  if (half && (sticky || (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = uint64_t{1} << 63;
      ++exponent;
    }
  }
  return {static_cast<uint16_t>(16383 + exponent), significand, half && !sticky};
}

void ExpectTable(const Extended* table, size_t size, int step) {
  for (size_t k = 0; k < size; ++k) {
    const int power = static_cast<int>(k) * step;
    const Nearest want = NearestExtended(PowerOfTen(power));
    EXPECT_FALSE(want.tie) << "10^" << power;
    EXPECT_EQ(table[k].SignExponent(), want.signExponent) << "10^" << power;
    EXPECT_EQ(table[k].Significand(), want.significand) << "10^" << power;
  }
}

TEST(PowersOfTenTest, EveryEntryIsTheNearestExtendedValue) {
  ExpectTable(PowersOfTen1, std::size(PowersOfTen1), 1);
  ExpectTable(PowersOfTen32, std::size(PowersOfTen32), 32);
  ExpectTable(PowersOfTen512, std::size(PowersOfTen512), 512);
}

BigInt Multiply(const BigInt& a, const BigInt& b) {
  BigInt p(a.size() + b.size(), 0);
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.size(); ++j) {
      const uint64_t t = uint64_t{a[i]} * b[j] + p[i + j] + carry;
      p[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    p[i + b.size()] = static_cast<uint32_t>(carry);
  }
  while (p.size() > 1 && p.back() == 0) p.pop_back();
  return p;
}

BigInt FromU64(uint64_t n, uint32_t above = 0) {
  return {static_cast<uint32_t>(n), static_cast<uint32_t>(n >> 32), above};
}

// r is the reciprocal of d when (2^64 + r) * d <= 2^128 - 1 < (2^64 + r + 1) * d.
void ExpectReciprocals(const Extended* table, const uint64_t* reciprocals, size_t size) {
  for (size_t k = 0; k < size; ++k) {
    const uint64_t d = table[k].Significand();
    const BigInt low = Multiply(FromU64(reciprocals[k], 1), FromU64(d));
    const BigInt high = Multiply(
        reciprocals[k] == UINT64_MAX ? FromU64(0, 2) : FromU64(reciprocals[k] + 1, 1), FromU64(d));
    EXPECT_LE(BitLength(low), 128) << k;
    EXPECT_GT(BitLength(high), 128) << k;
  }
}

TEST(PowersOfTenTest, ReciprocalsDivideByTheEntries) {
  ExpectReciprocals(PowersOfTen1, PowersOfTen1Reciprocal, std::size(PowersOfTen1));
  ExpectReciprocals(PowersOfTen32, PowersOfTen32Reciprocal, std::size(PowersOfTen32));
  ExpectReciprocals(PowersOfTen512, PowersOfTen512Reciprocal, std::size(PowersOfTen512));
}

// The one-product estimate of a quotient is never above it and at most 3 below,
// and at most 2 below for the dividends of a division step (low half 0 or
// 2^63), at the dividends' bounds, for every table entry and the two extreme
// divisors (reciprocals 2^64 - 1 and 1).
TEST(PowersOfTenTest, EstimatedQuotientsAtMostThreeBelow) {
  std::vector<std::pair<uint64_t, uint64_t>> divisors = {{uint64_t{1} << 63, UINT64_MAX},
                                                         {UINT64_MAX, 1}};
  for (size_t k = 1; k < std::size(PowersOfTen1); ++k) {
    divisors.emplace_back(PowersOfTen1[k].Significand(), PowersOfTen1Reciprocal[k]);
  }
  for (size_t k = 1; k < std::size(PowersOfTen32); ++k) {
    divisors.emplace_back(PowersOfTen32[k].Significand(), PowersOfTen32Reciprocal[k]);
  }
  constexpr uint64_t kHalf = uint64_t{1} << 63;
  for (const auto& [d, reciprocal] : divisors) {
    for (const uint64_t hi : {uint64_t{0}, uint64_t{1}, d / 2, d - 1}) {
      for (const uint64_t lo : {uint64_t{0}, uint64_t{1}, kHalf, UINT64_MAX}) {
        const uint64_t exact = wide::Divide(hi, lo, d).quotient;
        const uint64_t estimate = wide::EstimateQuotient(hi, lo, reciprocal);
        EXPECT_LE(estimate, exact) << d << " " << hi << " " << lo;
        EXPECT_LE(exact - estimate, (lo == 0 || lo == kHalf) ? 2u : 3u)
            << d << " " << hi << " " << lo;
      }
    }
  }
}

BigInt Normalized(BigInt n) {
  while (n.size() > 1 && n.back() == 0) n.pop_back();
  return n;
}

BigInt PowerOfTwo(int k) {
  BigInt n(static_cast<size_t>(k / 32 + 1), 0);
  n.back() = uint32_t{1} << (k % 32);
  return n;
}

// -1, 0 or 1 as a < b, a = b or a > b, for normalized a and b.
int Compare(const BigInt& a, const BigInt& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// a - b for a >= b.
BigInt Subtract(const BigInt& a, const BigInt& b) {
  BigInt d = a;
  int64_t borrow = 0;
  for (size_t i = 0; i < d.size(); ++i) {
    const int64_t t = int64_t{d[i]} - (i < b.size() ? int64_t{b[i]} : 0) - borrow;
    borrow = t < 0 ? 1 : 0;
    d[i] = static_cast<uint32_t>(t + (borrow << 32));
  }
  return Normalized(d);
}

// The writer's factors, entry i 10^(341 - i): the powers from 0 up as the
// nearest extended value, as above; the negative ones, 10^-n, by the
// significand C and the exponent c = (biased exponent) - 16383 - 63 of the
// entry: C * 2^c is nearest when it is within half a unit 2^c of 10^-n, that
// is |2 C * 10^n - 2^(1 - c)| < 10^n, with C normalized.
TEST(PowersOfTenTest, EveryDigitScaleIsTheNearestExtendedValue) {
  ASSERT_EQ(std::size(DigitScalePowers), 632u);
  for (size_t i = 0; i < std::size(DigitScalePowers); ++i) {
    const Extended entry = DigitScalePowers[i];
    const int power = 341 - static_cast<int>(i);
    if (power >= 0) {
      const Nearest want = NearestExtended(PowerOfTen(power));
      EXPECT_EQ(entry.SignExponent(), want.signExponent) << "10^" << power;
      EXPECT_EQ(entry.Significand(), want.significand) << "10^" << power;
      continue;
    }
    EXPECT_NE(entry.Significand() >> 63, 0u) << "10^" << power;
    const int c = entry.SignExponent() - 16383 - 63;
    ASSERT_LT(c, 0) << "10^" << power;
    const BigInt tenToN = PowerOfTen(-power);
    const BigInt a = Multiply(Multiply(FromU64(entry.Significand()), FromU64(2)), tenToN);
    const BigInt b = PowerOfTwo(1 - c);
    const BigInt distance = Compare(a, b) >= 0 ? Subtract(a, b) : Subtract(b, a);
    EXPECT_LT(Compare(distance, tenToN), 0) << "10^" << power;
  }
}

TEST(PowersOfTenTest, KnownEntries) {
  EXPECT_EQ(PowersOfTen1[28].SignExponent(), 0x405C);
  EXPECT_EQ(PowersOfTen1[28].Significand(), 0x813F3978F8940984u);
  EXPECT_EQ(PowersOfTen512[9].SignExponent(), 0x7BCA);
  EXPECT_EQ(PowersOfTen512[9].Significand(), 0xAE3511626ED559F0u);
}

}  // namespace
}  // namespace vetsi
