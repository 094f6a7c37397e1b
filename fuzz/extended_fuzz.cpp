// Extended arithmetic against the x87 unit on arbitrary operand bits: the same
// operation runs on both sides, the unit with every fault masked and its
// status word read afterwards. The bits must agree, and ours must raise exactly
// the live fault (invalid operation, then division by zero, then overflow)
// whose flag the unit set. Unnormals, pseudo-denormals, signalling NaNs and
// the like come up as often as any other bit pattern.
//
// Input: one byte choosing the operation, then two operands of ten bytes each
// (significand, then sign and exponent, little-endian); missing bytes are 0.
// Without an x87 unit (other CPUs) the operations still run, unchecked, so a
// replay there finds crashes and undefined behaviour only.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vetsi/realtext.h"

namespace {

using vetsi::Extended;

enum class Fault { kNone, kInvalid, kZeroDivide, kOverflow };

struct Outcome {
  Fault fault = Fault::kNone;
  uint16_t high = 0;  // sign and exponent of an extended result
  uint64_t low = 0;   // its significand, a double's bits, or a comparison's answer
  bool operator==(const Outcome&) const = default;
};

enum Op : uint8_t { kMul, kDiv, kAdd, kSub, kRound, kToDouble, kFromDouble, kLess, kEqual, kCount };
const char* const kOpNames[] = {"*", "/", "+", "-", "round", "to double", "from double", "<", "=="};

Extended Operand(const uint8_t* bytes) {
  uint64_t significand = 0;
  uint16_t signExponent = 0;
  for (int i = 7; i >= 0; --i) significand = significand << 8 | bytes[i];
  signExponent = static_cast<uint16_t>(bytes[8] | bytes[9] << 8);
  return Extended::FromBits(signExponent, significand);
}

double DoubleOf(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

uint64_t BitsOf(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

Outcome Ours(Op op, Extended a, Extended b) {
  auto ext = [](Extended x) { return Outcome{Fault::kNone, x.SignExponent(), x.Significand()}; };
  try {
    switch (op) {
      case kMul:
        return ext(a * b);
      case kDiv:
        return ext(a / b);
      case kAdd:
        return ext(a + b);
      case kSub:
        return ext(a - b);
      case kRound:
        return ext(a.RoundToInteger());
      case kToDouble:
        return {Fault::kNone, 0, BitsOf(a.ToDouble())};
      case kFromDouble:
        return ext(Extended::FromDouble(DoubleOf(a.Significand())));
      case kLess:
        return {Fault::kNone, 0, a < b};
      case kEqual:
        return {Fault::kNone, 0, a == b};
      default:
        std::abort();
    }
  } catch (const vetsi::EInvalidOp&) {
    return {Fault::kInvalid};
  } catch (const vetsi::EZeroDivide&) {
    return {Fault::kZeroDivide};
  } catch (const vetsi::EOverflow&) {
    return {Fault::kOverflow};
  }
}

#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64
#define VETSI_HAVE_X87 1

// The ten bytes of an extended value as the unit loads them.
struct alignas(16) X87Bytes {
  uint64_t significand;
  uint16_t signExponent;
  uint8_t pad[6];
};

X87Bytes ToX87(Extended x) { return {x.Significand(), x.SignExponent(), {}}; }

// The status word's exception flags, in the order the faults are raised.
Fault FaultOf(uint16_t status) {
  if (status & 0x01) return Fault::kInvalid;
  if (status & 0x04) return Fault::kZeroDivide;
  if (status & 0x08) return Fault::kOverflow;
  return Fault::kNone;
}

// Each operation loads its operands (st0 = a, st1 = b), works, stores, and
// reads the status word. fninit first: the control word is then 037F (every
// fault masked, 64-bit precision, round to nearest) whatever ran before.
#define X87_BINARY(insn)                                           \
  __asm__ volatile("fninit\n\tfldt %[y]\n\tfldt %[x]\n\t" insn     \
                   "\n\tfstpt %[r]\n\tfstp %%st(0)\n\tfnstsw %[s]" \
                   : [r] "=m"(result), [s] "=m"(status)            \
                   : [x] "m"(x), [y] "m"(y))

Outcome Unit(Op op, Extended a, Extended b) {
  const X87Bytes x = ToX87(a), y = ToX87(b);
  X87Bytes result{};
  uint16_t status = 0;
  uint64_t answer = 0;
  switch (op) {
    case kMul:
      X87_BINARY("fmul %%st(1), %%st");
      break;
    case kDiv:
      X87_BINARY("fdiv %%st(1), %%st");
      break;
    case kAdd:
      X87_BINARY("fadd %%st(1), %%st");
      break;
    case kSub:
      X87_BINARY("fsub %%st(1), %%st");
      break;
    case kRound:
      __asm__ volatile("fninit\n\tfldt %[x]\n\tfrndint\n\tfstpt %[r]\n\tfnstsw %[s]"
                       : [r] "=m"(result), [s] "=m"(status)
                       : [x] "m"(x));
      break;
    case kToDouble: {
      double d;
      __asm__ volatile("fninit\n\tfldt %[x]\n\tfstpl %[r]\n\tfnstsw %[s]"
                       : [r] "=m"(d), [s] "=m"(status)
                       : [x] "m"(x));
      answer = BitsOf(d);
      break;
    }
    case kFromDouble: {
      const double d = DoubleOf(a.Significand());
      __asm__ volatile("fninit\n\tfldl %[d]\n\tfstpt %[r]\n\tfnstsw %[s]"
                       : [r] "=m"(result), [s] "=m"(status)
                       : [d] "m"(d));
      break;
    }
    case kLess:
    case kEqual: {
      // fcompp: st0 (a) against st1 (b), faulting on any NaN as the program's
      // comparison does. C0 is "below", C3 "equal".
      __asm__ volatile("fninit\n\tfldt %[y]\n\tfldt %[x]\n\tfcompp\n\tfnstsw %[s]"
                       : [s] "=m"(status)
                       : [x] "m"(x), [y] "m"(y));
      answer = op == kLess ? (status >> 8) & 1 : (status >> 14) & 1;
      break;
    }
    default:
      std::abort();
  }
  const Fault fault = FaultOf(status);
  if (fault != Fault::kNone) return {fault};
  if (op == kToDouble || op == kLess || op == kEqual) return {Fault::kNone, 0, answer};
  return {Fault::kNone, result.signExponent, result.significand};
}

void Print(const char* side, const Outcome& o) {
  std::fprintf(stderr, "  %s: fault %d, %04X:%016llX\n", side, static_cast<int>(o.fault), o.high,
               static_cast<unsigned long long>(o.low));
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t bytes[21] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  const Op op = static_cast<Op>(bytes[0] % kCount);
  const Extended a = Operand(bytes + 1), b = Operand(bytes + 11);
  if (op == kFromDouble && std::isnan(DoubleOf(a.Significand()))) {
    // The unit's load quiets a signalling NaN; the widening keeps it as it is.
    const Extended wide = Extended::FromDouble(DoubleOf(a.Significand()));
    if (!wide.IsNaN()) std::abort();
    return 0;
  }
  const Outcome ours = Ours(op, a, b);
#ifdef VETSI_HAVE_X87
  const Outcome unit = Unit(op, a, b);
  if (!(ours == unit)) {
    std::fprintf(stderr, "%s of %04X:%016llX and %04X:%016llX\n", kOpNames[op], a.SignExponent(),
                 static_cast<unsigned long long>(a.Significand()), b.SignExponent(),
                 static_cast<unsigned long long>(b.Significand()));
    Print("ours", ours);
    Print("unit", unit);
    std::abort();
  }
#else
  (void)ours;
#endif
  return 0;
}
