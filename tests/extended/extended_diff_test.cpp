// Extended against the x87 unit of the machine the tests run on. Where
// `long double` is the x87 80-bit format, every operation is run on both
// sides: the unit with all faults masked, its exception flags read after the
// operation; ours with its live faults. The results must have the same bits,
// and ours must raise exactly where the unit sets the matching flag.
//
// Operands: a boundary set (exponents around 0, 1, the normal/subnormal
// border, the middle, the top, and the borders where products and quotients
// leave the range, times significand patterns: single bits, runs of ones from
// the top, all ones less one bit) in every pair, then seeded random pairs.
// VETSI_DIFF_SCALE divides the random count and thins out the boundary pairs
// (for sanitizer and emulator runs).
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "vetsi/realtext.h"

namespace vetsi {
namespace {

#if defined(__i386__) || defined(__x86_64__)
constexpr bool kLongDoubleIsX87 = std::numeric_limits<long double>::digits == 64;
#else
constexpr bool kLongDoubleIsX87 = false;
#endif

#define SKIP_WITHOUT_X87() \
  if (!kLongDoubleIsX87) GTEST_SKIP() << "long double is not the x87 format here"

constexpr uint64_t kTop = 0x8000000000000000u;
constexpr uint64_t kRandomPairs = 10'000'000;

// VETSI_DIFF_SCALE: the divisor of the random count, and the stride through
// the boundary pairs (every operand still meets many partners).
uint64_t ScaleDivisor() {
  const char* scale = std::getenv("VETSI_DIFF_SCALE");
  const uint64_t divisor = scale != nullptr ? std::strtoull(scale, nullptr, 10) : 1;
  return divisor == 0 ? 1 : divisor;
}
uint64_t RandomCount() { return kRandomPairs / ScaleDivisor(); }

long double ToX87(Extended x) {
  unsigned char bytes[sizeof(long double)] = {};
  const uint64_t significand = x.Significand();
  const uint16_t signExponent = x.SignExponent();
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &signExponent, 2);
  long double result;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

Extended FromX87(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof x);
  uint64_t significand;
  uint16_t signExponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&signExponent, bytes + 8, 2);
  return Extended::FromBits(signExponent, significand);
}

enum class Fault { kNone, kOverflow, kZeroDivide, kInvalid };

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "none";
    case Fault::kOverflow:
      return "EOverflow";
    case Fault::kZeroDivide:
      return "EZeroDivide";
    case Fault::kInvalid:
      return "EInvalidOp";
  }
  return "?";
}

// The fault the unit would raise with the live faults unmasked.
Fault FaultOfFlags(int flags) {
  if (flags & FE_INVALID) return Fault::kInvalid;
  if (flags & FE_DIVBYZERO) return Fault::kZeroDivide;
  if (flags & FE_OVERFLOW) return Fault::kOverflow;
  return Fault::kNone;
}

// An outcome on either side: the bits of the result (a double's bits are held
// in the significand), or the fault.
struct Outcome {
  Fault fault = Fault::kNone;
  uint16_t signExponent = 0;
  uint64_t bits = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome Bits(Extended x) { return {Fault::kNone, x.SignExponent(), x.Significand()}; }
Outcome Bits(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, 8);
  return {Fault::kNone, 0, bits};
}
Outcome Bits(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, 4);
  return {Fault::kNone, 0, bits};
}
Outcome Bits(bool x) { return {Fault::kNone, 0, x ? 1u : 0u}; }

template <typename Op>
Outcome Ours(Op op) {
  try {
    return Bits(op());
  } catch (const EOverflow&) {
    return {Fault::kOverflow};
  } catch (const EZeroDivide&) {
    return {Fault::kZeroDivide};
  } catch (const EInvalidOp&) {
    return {Fault::kInvalid};
  }
}

// Runs one unit operation between clearing and reading the flags. The
// operands reach it through volatile objects, so the compiler can neither
// fold the operation nor move it out of the window.
//
// The three flags are clear before every operation: clearing is slow (it
// rewrites the unit's environment), so it is done only after an operation
// that set one. Inexact and underflow, never faults here, stay as they are.
constexpr int kLiveFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The unit's flags, read from its status word directly: every operation here
// runs on the x87 unit, and some C libraries' fetestexcept asks the processor
// for its features on every call, which costs more than the operation. The
// flags have the same bits in the status word as in FE_*.
int X87Flags() {
#if defined(__i386__) || defined(__x86_64__)
  uint16_t status;
  __asm__ volatile("fnstsw %0" : "=am"(status) : : "memory");
  return status & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT);
#else
  return std::fetestexcept(FE_ALL_EXCEPT);
#endif
}

template <typename Op>
Outcome Unit(Op op) {
  // Stored before the flags are read: a volatile store cannot move past the asm.
  const volatile auto result = op();
  const int flags = X87Flags() & kLiveFlags;
  if (flags != 0) {
    std::feclearexcept(flags);
    return {FaultOfFlags(flags)};
  }
  using Result = std::remove_cv_t<decltype(result)>;
  const Result value = result;
  if constexpr (std::is_same_v<Result, long double>) {
    return Bits(FromX87(value));
  } else {
    return Bits(value);
  }
}

std::string Describe(Extended x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.SignExponent(),
                static_cast<unsigned long long>(x.Significand()));
  return text;
}
std::string Describe(const Outcome& o) {
  if (o.fault != Fault::kNone) return FaultName(o.fault);
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", o.signExponent,
                static_cast<unsigned long long>(o.bits));
  return text;
}

// Counts agreements and reports the first few disagreements.
class Tally {
 public:
  explicit Tally(const char* name) : name_(name) { std::feclearexcept(FE_ALL_EXCEPT); }
  ~Tally() { std::cout << "[ diff     ] " << name_ << ": " << compared_ << " compared\n"; }

  void Check(const Outcome& ours, const Outcome& unit, Extended a, Extended b = Extended()) {
    ++compared_;
    if (ours == unit) return;
    ADD_FAILURE() << name_ << "(" << Describe(a) << ", " << Describe(b) << "): ours "
                  << Describe(ours) << ", unit " << Describe(unit);
    if (++mismatches_ >= 10) throw std::runtime_error("too many mismatches");
  }

 private:
  const char* name_;
  uint64_t compared_ = 0;
  int mismatches_ = 0;
};

// ---- Operands ----

std::vector<uint64_t> SignificandPatterns() {
  std::vector<uint64_t> patterns = {
      kTop, kTop | 1, ~uint64_t{0}, ~uint64_t{1}, 0xAAAAAAAAAAAAAAAAu, 0xCCCCCCCCCCCCCCCDu};
  for (int k : {0, 1, 11, 31, 52, 62}) {
    patterns.push_back(kTop | (uint64_t{1} << k));  // a single bit below the integer bit
    patterns.push_back(~uint64_t{0} << k);          // a run of ones from the top
    patterns.push_back(~(uint64_t{1} << k));        // all ones less one bit
  }
  return patterns;
}

std::vector<Extended> BoundaryOperands() {
  // Exponents around the subnormal border, the middle (where sums align
  // across the whole significand), the top, and half-way up and down, where
  // products of two such operands cross the range's borders.
  const uint16_t exponents[] = {1,      2,      63,     64,     0x1FFE, 0x1FFF, 0x2000, 0x2001,
                                0x3FBE, 0x3FBF, 0x3FC0, 0x3FFD, 0x3FFE, 0x3FFF, 0x4000, 0x4001,
                                0x403E, 0x403F, 0x5FFE, 0x5FFF, 0x6000, 0x7FFD, 0x7FFE};
  std::vector<Extended> operands;
  for (uint64_t significand : SignificandPatterns()) {
    for (uint16_t exponent : exponents)
      operands.push_back(Extended::FromBits(exponent, significand));
    operands.push_back(Extended::FromBits(0, significand >> 1));   // subnormal
    operands.push_back(Extended::FromBits(0, significand >> 40));  // deep subnormal
  }
  const Extended specials[] = {
      Extended::FromBits(0, 0),
      Extended::FromBits(0, 1),
      Extended::FromBits(0x7FFF, kTop),                 // infinity
      Extended::FromBits(0x7FFF, 0xC000000000000000u),  // quiet NaN, the unit's default
      Extended::FromBits(0x7FFF, 0xC000000000000001u),  // quiet NaN with a payload
      Extended::FromBits(0x7FFF, 0x8000000000000001u),  // signalling NaN
      Extended::FromBits(0, kTop),                      // pseudo-denormals
      Extended::FromBits(0, ~uint64_t{0}),
      Extended::FromBits(0x3FFF, 0x4000000000000000u),  // an unnormal
      Extended::FromBits(0x3FFF, 0),                    // a pseudo-zero
      Extended::FromBits(0x7FFF, 0),                    // pseudo-infinity
      Extended::FromBits(0x7FFF, 0x4000000000000001u),  // pseudo-NaN
  };
  operands.insert(operands.end(), std::begin(specials), std::end(specials));
  const size_t count = operands.size();
  for (size_t i = 0; i < count; ++i) operands.push_back(-operands[i]);
  return operands;
}

// Random operands in TestFloat's manner: exponents mostly where results stay
// in range, some anywhere and some at the borders; significands either random
// or a random run pattern, so that exact ties come up too.
class RandomOperands {
 public:
  explicit RandomOperands(uint64_t seed) : rng_(seed) {}

  uint64_t Significand() {
    const uint64_t r = rng_();
    switch (r & 3) {
      case 0: {  // ones from the top, then a random tail shifted far down
        const unsigned ones = static_cast<unsigned>((r >> 2) % 64);
        return (~uint64_t{0} << (63 - ones)) | (rng_() >> (2 + (r >> 8) % 62));
      }
      case 1:  // a few random bits
        return kTop | (uint64_t{1} << ((r >> 2) % 63)) | (uint64_t{1} << ((r >> 8) % 63));
      default:
        return rng_() | kTop;
    }
  }

  uint16_t Exponent() {
    const uint64_t r = rng_();
    const int offset = static_cast<int>((r >> 8) % 140) - 70;
    switch (r & 7) {
      case 0:
        return static_cast<uint16_t>(1 + (r >> 16) % 0x7FFE);
      case 1:
        return static_cast<uint16_t>(1 + (r >> 16) % 70);
      case 2:
        return static_cast<uint16_t>(0x7FFE - (r >> 16) % 70);
      case 3:
        return static_cast<uint16_t>(0x2000 + offset);
      case 4:
        return static_cast<uint16_t>(0x6000 + offset);
      default:
        return static_cast<uint16_t>(0x3FFF + offset);
    }
  }

  Extended Operand() {
    const uint64_t r = rng_();
    const uint16_t sign = (r & 1) ? uint16_t{0x8000} : uint16_t{0};
    if ((r >> 1) % 64 == 0) return Extended::FromBits(sign, Significand() >> ((r >> 8) % 64));
    return Extended::FromBits(static_cast<uint16_t>(sign | Exponent()), Significand());
  }

  // Offsets from a border: up to 70 below it, up to 2 beyond. Beyond the top
  // the operations fault, and faults are slow to raise, so few go there.
  int BorderOffset(uint64_t r) { return static_cast<int>(r % 73) - 70; }

  // The exponent a result should have: mostly in range, an eighth at each
  // border.
  int TargetExponent() {
    const uint64_t r = rng_();
    const int offset = static_cast<int>((r >> 8) % 141) - 70;
    switch (r & 7) {
      case 0:
        return offset;
      case 1:
        return 0x7FFE + BorderOffset(r >> 8);
      case 2:
      case 3:
      case 4:
        return 0x3FFF + offset;
      default:
        return static_cast<int>(1 + (r >> 16) % 0x7FFE);
    }
  }

  enum class Pairing { kSum, kProduct, kQuotient };

  // A second operand for `a`: for sums near a's exponent half of the time, so
  // that they cancel and align in every way; for products and quotients one
  // that puts the result near a target exponent most of the time.
  Extended Partner(Extended a, Pairing pairing) {
    const uint64_t r = rng_();
    if (r % 8 == 0) return Operand();
    const int ea = a.BiasedExponent() == 0 ? 1 : a.BiasedExponent();
    int exponent;
    switch (pairing) {
      case Pairing::kSum:
        if (r & 8) return Operand();
        exponent = ea + static_cast<int>((r >> 4) % 141) - 70;
        break;
      case Pairing::kProduct:
        exponent = TargetExponent() - ea + 0x3FFE;
        break;
      case Pairing::kQuotient:
        exponent = ea - TargetExponent() + 0x3FFF;
        break;
    }
    if (exponent < 1 || exponent > 0x7FFE) return Operand();
    const uint16_t sign = (r >> 16) & 1 ? uint16_t{0x8000} : uint16_t{0};
    uint64_t significand = Significand();
    if ((r >> 17) % 4 == 0) significand = a.Significand() ^ (uint64_t{1} << ((r >> 20) % 63));
    return Extended::FromBits(static_cast<uint16_t>(sign | exponent), significand);
  }

  // Operands for the store into a binary format of `precision` bits and
  // exponent bias `bias`: around its range and its borders, some anywhere.
  Extended StoreRangeOperand(int precision, int bias) {
    const uint64_t r = rng_();
    const int offset = static_cast<int>((r >> 8) % 141) - 70;
    const int smallestNormal = 0x3FFF + 1 - bias, largest = 0x3FFF + bias;
    int exponent;
    switch (r & 15) {
      case 0:
        if ((r >> 4) & 1) return Operand();
        [[fallthrough]];
      case 1:
      case 2:
      case 3:
        exponent = smallestNormal - 1 - precision + offset;
        break;  // subnormals
      case 4:
      case 5:
        exponent = largest + BorderOffset(r >> 8);
        break;  // the largest values
      default: {
        const int lowest = smallestNormal - (precision - 1);
        exponent = lowest + static_cast<int>((r >> 16) % static_cast<uint64_t>(largest - lowest));
        break;
      }
    }
    const uint16_t sign = (r >> 5) & 1 ? uint16_t{0x8000} : uint16_t{0};
    return Extended::FromBits(static_cast<uint16_t>(sign | exponent), Significand());
  }

 private:
  std::mt19937_64 rng_;
};

// Calls check(a, b) for the boundary pairs that the scale keeps.
template <typename Check>
void ForBoundaryPairs(Check check) {
  const std::vector<Extended> boundary = BoundaryOperands();
  const uint64_t stride = ScaleDivisor();
  uint64_t index = 0;
  for (Extended a : boundary) {
    for (Extended b : boundary) {
      if (index++ % stride == 0) check(a, b);
    }
  }
}

constexpr uint64_t kSeed = 0x7E75152024u;

// ---- Two-operand operations ----

template <typename OursOp, typename UnitOp>
void CompareBinary(const char* name, RandomOperands::Pairing pairing, OursOp ours, UnitOp unit) {
  Tally tally(name);
  ForBoundaryPairs([&](Extended a, Extended b) {
    volatile long double x = ToX87(a), y = ToX87(b);
    tally.Check(Ours([&] { return ours(a, b); }), Unit([&] { return unit(x, y); }), a, b);
  });
  RandomOperands random(kSeed);
  const uint64_t count = RandomCount();
  for (uint64_t i = 0; i < count; ++i) {
    const Extended a = random.Operand();
    const Extended b = random.Partner(a, pairing);
    volatile long double x = ToX87(a), y = ToX87(b);
    tally.Check(Ours([&] { return ours(a, b); }), Unit([&] { return unit(x, y); }), a, b);
  }
}

TEST(ExtendedDiff, Multiply) {
  SKIP_WITHOUT_X87();
  CompareBinary(
      "multiply", RandomOperands::Pairing::kProduct, [](Extended a, Extended b) { return a * b; },
      [](volatile long double& x, volatile long double& y) -> long double { return x * y; });
}

TEST(ExtendedDiff, Divide) {
  SKIP_WITHOUT_X87();
  CompareBinary(
      "divide", RandomOperands::Pairing::kQuotient, [](Extended a, Extended b) { return a / b; },
      [](volatile long double& x, volatile long double& y) -> long double { return x / y; });
}

TEST(ExtendedDiff, Add) {
  SKIP_WITHOUT_X87();
  CompareBinary(
      "add", RandomOperands::Pairing::kSum, [](Extended a, Extended b) { return a + b; },
      [](volatile long double& x, volatile long double& y) -> long double { return x + y; });
}

TEST(ExtendedDiff, Subtract) {
  SKIP_WITHOUT_X87();
  CompareBinary(
      "subtract", RandomOperands::Pairing::kSum, [](Extended a, Extended b) { return a - b; },
      [](volatile long double& x, volatile long double& y) -> long double { return x - y; });
}

// ---- One-operand operations ----

// The formats a unary operation's random operands are drawn around: none
// (anywhere), the double's or the float's range.
enum class Range { kAny, kDouble, kSingle };

template <typename OursOp, typename UnitOp>
void CompareUnary(const char* name, Range range, OursOp ours, UnitOp unit) {
  Tally tally(name);
  for (Extended a : BoundaryOperands()) {
    volatile long double x = ToX87(a);
    tally.Check(Ours([&] { return ours(a); }), Unit([&] { return unit(x); }), a);
  }
  RandomOperands random(kSeed + 1);
  const uint64_t count = RandomCount();
  for (uint64_t i = 0; i < count; ++i) {
    const Extended a = range == Range::kDouble   ? random.StoreRangeOperand(53, 1023)
                       : range == Range::kSingle ? random.StoreRangeOperand(24, 127)
                                                 : random.Operand();
    volatile long double x = ToX87(a);
    tally.Check(Ours([&] { return ours(a); }), Unit([&] { return unit(x); }), a);
  }
}

TEST(ExtendedDiff, RoundToInteger) {
  SKIP_WITHOUT_X87();
  CompareUnary(
      "round to integer", Range::kAny, [](Extended a) { return a.RoundToInteger(); },
      [](volatile long double& x) -> long double {
        long double value = x;
#if defined(__i386__) || defined(__x86_64__)
        __asm__ volatile("frndint" : "+t"(value));
#endif
        return value;
      });
}

TEST(ExtendedDiff, ToDouble) {
  SKIP_WITHOUT_X87();
  CompareUnary(
      "to double", Range::kDouble, [](Extended a) { return a.ToDouble(); },
      [](volatile long double& x) -> double {
        volatile double stored = static_cast<double>(x);
        return stored;
      });
}

TEST(ExtendedDiff, ToSingle) {
  SKIP_WITHOUT_X87();
  CompareUnary(
      "to single", Range::kSingle, [](Extended a) { return a.ToSingle(); },
      [](volatile long double& x) -> float {
        volatile float stored = static_cast<float>(x);
        return stored;
      });
}

// Values of a binary format (double or float, of `bits` bits with
// `exponentBits` of exponent) of every kind but NaN (the unit's load quiets a
// signalling NaN, the widening keeps it): the boundary values, then random bit
// patterns.
template <typename T, int kExponentBits, typename Widen>
void CompareWidening(const char* name, uint64_t seed, Widen widen) {
  constexpr int kBits = 8 * sizeof(T), kFractionBits = kBits - 1 - kExponentBits;
  constexpr uint64_t kMaxExponent = (uint64_t{1} << kExponentBits) - 1;
  constexpr uint64_t kSign = uint64_t{1} << (kBits - 1);
  constexpr uint64_t kFraction = (uint64_t{1} << kFractionBits) - 1;
  Tally tally(name);
  auto check = [&](uint64_t bits) {
    // NaNs are told by their bits: comparing a signalling NaN would raise the
    // invalid flag itself.
    if (((bits >> kFractionBits) & kMaxExponent) == kMaxExponent && (bits & kFraction) != 0) return;
    T value;
    std::memcpy(&value, &bits, sizeof value);
    volatile T x = value;
    tally.Check(Ours([&] { return widen(value); }), Unit([&]() -> long double { return x; }),
                Extended::FromBits(0, bits));
  };
  constexpr uint64_t kBias = kMaxExponent / 2;
  for (uint64_t exponent : {uint64_t{0}, uint64_t{1}, uint64_t{2}, kBias - 1, kBias, kBias + 1,
                            kMaxExponent - 2, kMaxExponent - 1, kMaxExponent}) {
    for (uint64_t fraction :
         {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{1} << (kFractionBits - 1), kFraction}) {
      check((exponent << kFractionBits) | fraction);
      check(kSign | (exponent << kFractionBits) | fraction);
    }
  }
  std::mt19937_64 rng(seed);
  const uint64_t count = RandomCount();
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t r = rng() & (kSign | (kSign - 1));
    // One in four from the subnormal range, where the load normalizes.
    check((r & 3) == 0 ? r & (kSign | kFraction) : r);
  }
}

TEST(ExtendedDiff, FromDouble) {
  SKIP_WITHOUT_X87();
  CompareWidening<double, 11>("from double", kSeed + 2,
                              [](double value) { return Extended::FromDouble(value); });
}

TEST(ExtendedDiff, FromSingle) {
  SKIP_WITHOUT_X87();
  CompareWidening<float, 8>("from single", kSeed + 3,
                            [](float value) { return Extended::FromSingle(value); });
}

// Comparisons of everything but NaNs (the program's comparison faults on any
// NaN; the unit's quiet compare in C++ does not, so that rule is a unit test).
TEST(ExtendedDiff, Compare) {
  SKIP_WITHOUT_X87();
  Tally tally("compare");
  auto check = [&](Extended a, Extended b) {
    if (a.IsNaN() && a.Significand() >> 63 != 0) return;
    if (b.IsNaN() && b.Significand() >> 63 != 0) return;
    volatile long double x = ToX87(a), y = ToX87(b);
    tally.Check(Ours([&] { return a < b; }), Unit([&]() -> bool { return x < y; }), a, b);
    tally.Check(Ours([&] { return a == b; }), Unit([&]() -> bool { return x == y; }), a, b);
  };
  ForBoundaryPairs(check);
  RandomOperands random(kSeed + 3);
  const uint64_t count = RandomCount();
  for (uint64_t i = 0; i < count; ++i) {
    const Extended a = random.Operand();
    // Equal operands, and equal magnitudes of either sign, half of the time.
    check(a, (i & 1) ? random.Partner(a, RandomOperands::Pairing::kSum) : (i & 2) ? a : -a);
  }
}

}  // namespace
}  // namespace vetsi
