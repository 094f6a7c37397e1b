// What the comparison with the x87 unit cannot check: where Extended
// deliberately differs from the unit's own instructions (a signalling NaN
// survives widening, a comparison faults on a quiet NaN), the store into a
// double at its bounds on every machine, the encodings the unit never
// produces, and the error objects the faults raise.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "vetsi/realtext.h"

namespace vetsi {
namespace {

constexpr uint64_t kTop = 0x8000000000000000u;

Extended Bits(uint16_t signExponent, uint64_t significand) {
  return Extended::FromBits(signExponent, significand);
}

TEST(ExtendedFromDouble, KeepsEveryKind) {
  struct Case {
    uint64_t doubleBits;
    uint16_t signExponent;
    uint64_t significand;
  };
  const Case cases[] = {
      {0x0000000000000000u, 0x0000, 0},                    // +0
      {0x8000000000000000u, 0x8000, 0},                    // -0
      {0x3FF0000000000000u, 0x3FFF, kTop},                 // 1
      {0x0000000000000001u, 0x3BCD, kTop},                 // 2^-1074, now normal
      {0x800FFFFFFFFFFFFFu, 0xBC00, 0xFFFFFFFFFFFFF000u},  // largest subnormal
      {0x7FEFFFFFFFFFFFFFu, 0x43FE, 0xFFFFFFFFFFFFF800u},  // largest double
      {0xFFF0000000000000u, 0xFFFF, kTop},                 // -infinity
      {0x7FF8000000000000u, 0x7FFF, 0xC000000000000000u},  // quiet NaN
      {0x7FF0000000000001u, 0x7FFF, 0x8000000000000800u},  // signalling NaN stays one
      {0xFFF4000000000000u, 0xFFFF, 0xA000000000000000u},  // signalling, payload on top
  };
  for (const Case& c : cases) {
    const Extended x = Extended::FromDouble(std::bit_cast<double>(c.doubleBits));
    EXPECT_EQ(x.SignExponent(), c.signExponent) << std::hex << c.doubleBits;
    EXPECT_EQ(x.Significand(), c.significand) << std::hex << c.doubleBits;
  }
}

TEST(ExtendedToDouble, RoundsAtTheBounds) {
  struct Case {
    uint16_t signExponent;
    uint64_t significand;
    uint64_t doubleBits;
  };
  const Case cases[] = {
      // Just below 2^1024 - 2^970: rounds down to the largest double.
      {0x43FE, 0xFFFFFFFFFFFFFBFFu, 0x7FEFFFFFFFFFFFFFu},
      {0xC3FE, 0xFFFFFFFFFFFFF801u, 0xFFEFFFFFFFFFFFFFu},
      // Ties to even in the normal range: 1 + 2^-53 and 1 + 3 * 2^-53.
      {0x3FFF, 0x8000000000000400u, 0x3FF0000000000000u},
      {0x3FFF, 0x8000000000000C00u, 0x3FF0000000000002u},
      // The subnormal grid: 2^-1075 is a tie to 0, a little more is 2^-1074,
      // 3 * 2^-1075 is a tie to 2 * 2^-1074.
      {0x3BCC, kTop, 0x0000000000000000u},
      {0xBBCC, kTop | 1, 0x8000000000000001u},
      {0x3BCD, 0xC000000000000000u, 0x0000000000000002u},
      // (2^52 - 1/2) * 2^-1074 rounds up to the smallest normal double.
      {0x3C00, 0xFFFFFFFFFFFFF800u, 0x0010000000000000u},
      // Far below the grid: a zero of the same sign.
      {0x8001, kTop, 0x8000000000000000u},
      {0x0000, 1, 0x0000000000000000u},
      // Infinities pass; a quiet NaN keeps the top of its payload.
      {0xFFFF, kTop, 0xFFF0000000000000u},
      {0x7FFF, 0xC000000000000800u, 0x7FF8000000000001u},
  };
  for (const Case& c : cases) {
    const double d = Bits(c.signExponent, c.significand).ToDouble();
    EXPECT_EQ(std::bit_cast<uint64_t>(d), c.doubleBits)
        << std::hex << c.signExponent << ":" << c.significand;
  }
}

TEST(ExtendedToDouble, FaultsFromTheBoundUp) {
  const Extended tooLarge[] = {
      Bits(0x43FE, 0xFFFFFFFFFFFFFC00u),                      // 2^1024 - 2^970 exactly
      Bits(0xC3FE, 0xFFFFFFFFFFFFFC00u), Bits(0x43FF, kTop),  // 2^1024
      Bits(0x7FFE, 0xFFFFFFFFFFFFFFFFu),                      // the largest extended value
  };
  for (Extended x : tooLarge)
    EXPECT_THROW((void)x.ToDouble(), EOverflow) << std::hex << x.SignExponent();
  // A signalling NaN faults as it would in the unit's store.
  EXPECT_THROW((void)Bits(0x7FFF, kTop | 1).ToDouble(), EInvalidOp);
}

// Unnormals, pseudo-zeros, pseudo-infinities and pseudo-NaNs fault in every
// operation; pseudo-denormals count as the value they encode, and results
// come out in the canonical form.
TEST(ExtendedEncodings, UnsupportedOperandsFault) {
  const Extended one = Bits(0x3FFF, kTop);
  const Extended unsupported[] = {
      Bits(0x3FFF, 0x4000000000000000u),  // unnormal
      Bits(0x0001, 0),                    // pseudo-zero
      Bits(0x7FFF, 0),                    // pseudo-infinity
      Bits(0xFFFF, 0x4000000000000000u),  // pseudo-NaN
  };
  for (Extended x : unsupported) {
    SCOPED_TRACE(testing::Message() << std::hex << x.SignExponent() << ":" << x.Significand());
    EXPECT_THROW((void)(x * one), EInvalidOp);
    EXPECT_THROW((void)(one / x), EInvalidOp);
    EXPECT_THROW((void)(x + one), EInvalidOp);
    EXPECT_THROW((void)(one - x), EInvalidOp);
    EXPECT_THROW((void)x.RoundToInteger(), EInvalidOp);
    EXPECT_THROW((void)x.ToDouble(), EInvalidOp);
    EXPECT_THROW((void)(x == one), EInvalidOp);
    EXPECT_THROW((void)(one < x), EInvalidOp);
  }
}

TEST(ExtendedEncodings, PseudoDenormalsReadAsTheirValue) {
  const Extended pseudo = Bits(0x0000, kTop | 5);  // 2^-16382 * (1 + 5 * 2^-63)
  const Extended canonical = Bits(0x0001, kTop | 5);
  const Extended zero;
  EXPECT_TRUE(pseudo == canonical);
  EXPECT_FALSE(pseudo < canonical);
  EXPECT_TRUE(Bits(0x0000, 0x7FFFFFFFFFFFFFFFu) < pseudo);
  const Extended sum = pseudo + zero;
  EXPECT_EQ(sum.SignExponent(), 0x0001);
  EXPECT_EQ(sum.Significand(), kTop | 5);
  EXPECT_EQ(pseudo.ToDouble(), 0.0);
}

TEST(ExtendedCompare, AnyNaNFaults) {
  const Extended one = Bits(0x3FFF, kTop);
  const Extended nans[] = {Bits(0x7FFF, 0xC000000000000000u), Bits(0xFFFF, kTop | 1)};
  for (Extended nan : nans) {
    EXPECT_THROW((void)(nan == one), EInvalidOp);
    EXPECT_THROW((void)(one == nan), EInvalidOp);
    EXPECT_THROW((void)(nan < one), EInvalidOp);
    EXPECT_THROW((void)(one > nan), EInvalidOp);
    EXPECT_THROW((void)(nan <= nan), EInvalidOp);
    EXPECT_THROW((void)(one >= nan), EInvalidOp);
  }
  // Zeros of either sign are equal, and neither is below the other.
  const Extended minusZero = Bits(0x8000, 0);
  EXPECT_TRUE(minusZero == Extended());
  EXPECT_FALSE(minusZero < Extended());
  EXPECT_TRUE(minusZero <= Extended() && minusZero >= Extended());
}

// The faults are objects of the error tree with the messages the report
// prints, caught by their parents' handlers.
TEST(ExtendedFaults, RaiseTheirErrorKinds) {
  const Extended huge = Bits(0x7FFE, 0xFFFFFFFFFFFFFFFFu);
  const Extended zero;
  const Extended infinity = Bits(0x7FFF, kTop);
  struct Case {
    const char* kind;
    const char* message;
    Extended (*op)(Extended, Extended, Extended);
  };
  const Case cases[] = {
      {"EOverflow", "Floating point overflow",
       [](Extended h, Extended, Extended) { return h * h; }},
      {"EOverflow", "Floating point overflow",
       [](Extended h, Extended, Extended) { return h + h; }},
      {"EZeroDivide", "Floating point division by zero",
       [](Extended h, Extended z, Extended) { return h / z; }},
      {"EInvalidOp", "Invalid floating point operation",
       [](Extended, Extended z, Extended) { return z / z; }},
      {"EInvalidOp", "Invalid floating point operation",
       [](Extended, Extended z, Extended i) { return z * i; }},
      {"EInvalidOp", "Invalid floating point operation",
       [](Extended, Extended, Extended i) { return i - i; }},
      {"EInvalidOp", "Invalid floating point operation",
       [](Extended, Extended, Extended i) { return i / i; }},
  };
  for (const Case& c : cases) {
    try {
      c.op(huge, zero, infinity);
      ADD_FAILURE() << c.kind << " not raised";
    } catch (const EMathError& error) {
      EXPECT_EQ(error.KindName(), c.kind);
      EXPECT_EQ(error.MessageText(), c.message);
    }
  }
}

}  // namespace
}  // namespace vetsi
