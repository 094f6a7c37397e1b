// The scaling steps on unpacked values against Extended's own operators: every
// table entry, as a factor and as a divisor (by its reciprocal), with random
// and edge significands, and whole scalings against the chain of operators.
// Needs no x87 unit, so it holds the steps on every CPU.
#include "scale_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>

#include "powers_of_ten.h"

namespace vetsi {
namespace {

struct Table {
  std::span<const Extended> entries;
  std::span<const uint64_t> reciprocals;
  int step;
};
const Table kTables[] = {{PowersOfTen1, PowersOfTen1Reciprocal, 1},
                         {PowersOfTen32, PowersOfTen32Reciprocal, 32},
                         {PowersOfTen512, PowersOfTen512Reciprocal, 512}};

// Significands: random ones, and those whose products and quotients sit at
// the rounding's edges (single bits, runs of ones, all ones).
class Significands {
 public:
  explicit Significands(uint64_t seed) : rng_(seed) {}
  uint64_t Next() {
    switch (rng_() % 8) {
      case 0:
        return core::kIntegerBit | (uint64_t{1} << (rng_() % 63));
      case 1:
        return ~uint64_t{0} << (rng_() % 64);
      case 2:
        return ~uint64_t{0} - (uint64_t{1} << (rng_() % 63));
      default:
        return rng_() | core::kIntegerBit;
    }
  }
  std::mt19937_64& Rng() { return rng_; }

 private:
  std::mt19937_64 rng_;
};

// A value near 1, where neither operator leaves the normal range.
core::Unpacked NearOne(uint64_t significand) { return {core::kBias, significand}; }

void ExpectSame(core::Unpacked steps, Extended reference, const char* what, int power,
                uint64_t significand) {
  ASSERT_EQ(steps.exponent, reference.BiasedExponent())
      << what << " 10^" << power << " significand " << std::hex << significand;
  ASSERT_EQ(steps.significand, reference.Significand())
      << what << " 10^" << power << " significand " << std::hex << significand;
}

TEST(ScaleStepsTest, EveryTableEntryAsTheOperatorsRoundIt) {
  Significands source(20261214);
  for (const Table& table : kTables) {
    // Entry 0 (10^0) is never a step.
    for (size_t k = 1; k < table.entries.size(); ++k) {
      const Extended entry = table.entries[k];
      const core::Unpacked power{entry.BiasedExponent(), entry.Significand()};
      const int exponent = static_cast<int>(k) * table.step;
      for (int i = 0; i < 40000; ++i) {
        const uint64_t significand = source.Next();
        const core::Unpacked x = NearOne(significand);
        ExpectSame(core::RoundSignificand(core::Multiply(x, power)), core::Pack(false, x) * entry,
                   "times", exponent, significand);
        ExpectSame(core::DivideRounded(x, power, table.reciprocals[k]),
                   core::Pack(false, x) / entry, "divided by", exponent, significand);
      }
    }
  }
}

// Whole scalings: up to three steps, each rounded, against the same chain of
// Extended operators. The starting exponent is drawn so that the result stays
// normal, where both must agree to the bit.
TEST(ScaleStepsTest, WholeScalingsAsTheChainOfOperators) {
  Significands source(5120);
  std::mt19937_64& rng = source.Rng();
  for (int i = 0; i < 200000; ++i) {
    const int32_t exponent =
        static_cast<int32_t>(rng() % (2 * PowerOfTenLimit - 1)) - (PowerOfTenLimit - 1);
    if (exponent == 0) continue;
    // 10^exponent is about 2^(3.32 * exponent): start where the result lands
    // within the extended range.
    const int32_t shift = exponent * 3322 / 1000;
    const int32_t start = core::kBias - shift + static_cast<int32_t>(rng() % 2001) - 1000;
    if (!core::InNormalRange(start)) continue;
    const core::Unpacked x{start, source.Next()};
    Extended reference = core::Pack(false, x);
    const uint32_t m = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
    const Extended factors[] = {PowersOfTen1[m % 32], PowersOfTen32[(m / 32) % 16],
                                PowersOfTen512[m / 512]};
    for (const Extended factor : factors) {
      reference = exponent < 0 ? reference / factor : reference * factor;
    }
    if (!core::IsNormal(reference)) continue;
    ExpectSame(steps::ScaleSteps(x, exponent), reference, "scaled by", exponent, x.significand);
  }
}

}  // namespace
}  // namespace vetsi
