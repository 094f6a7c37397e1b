// The 80-bit extended arithmetic, done with integers.
//
// Every operation computes its exact result as a sign, an unbounded exponent
// and a 64-bit significand with 64 further bits below it (`extra`: the half bit
// on top, any other bit set means "something nonzero further down"), and hands
// it to RoundPack, which rounds once to nearest with ties to even, moves tiny
// results onto the 2^-16445 grid and raises the overflow fault.
//
// Encodings the unit itself does not make:
// - unnormals (exponent 1..32766 with the integer bit clear, including the
//   pseudo-zeros), pseudo-infinities and pseudo-NaNs (exponent 32767 with the
//   integer bit clear) are unsupported operands: every operation on one raises
//   EInvalidOp, as the unit does for these formats;
// - pseudo-denormals (exponent 0 with the integer bit set) are read as the
//   value they stand for, 2^-16382 times their significand, as the unit reads
//   them; results never take that form.
//
// NaN operands, which the program itself never computes with, behave as on
// the unit with the invalid-operation fault live:
// - a signalling NaN operand raises EInvalidOp (also in RoundToInteger and
//   ToDouble);
// - otherwise a quiet NaN operand is the result (of two, the one with the
//   larger significand; on a tie the positive one), and no other rule of the
//   operation applies (a quiet NaN divided by zero is that NaN, no fault);
// - a comparison with any NaN operand raises EInvalidOp.
#include "vetsi/extended.h"

#include <bit>
#include <compare>
#include <cstdint>
#include <utility>

#include "core.h"

namespace vetsi {
namespace core {

[[noreturn]] void RaiseOverflow() { throw EOverflow(); }
[[noreturn]] void RaiseInvalidOp() { throw EInvalidOp(); }

Extended RoundPackAtEdges(bool negative, Exact x) {
  if (x.exponent <= 0) {
    // Tiny: shift onto the subnormal grid first, then round once. A result
    // that rounds up to 2^-16382 becomes the smallest normal value.
    const Shifted s = ShiftRightJam(x.significand, x.extra, static_cast<uint32_t>(1 - x.exponent));
    const uint64_t significand = s.kept + RoundsUp(s.kept, s.extra);
    return Extended::FromBits(SignWord(negative) | static_cast<uint16_t>(significand >> 63),
                              significand);
  }
  // The top binade: rounding up all ones would leave the range.
  if (x.exponent > 0x7FFE || (~x.significand == 0 && RoundsUp(x.significand, x.extra))) {
    RaiseOverflow();
  }
  return Pack(negative, {x.exponent, x.significand + RoundsUp(x.significand, x.extra)});
}

wide::U128 AlignFar(uint64_t significand, uint32_t distance) {
  if (distance == 64) return {0, significand};
  const Shifted s = ShiftRightJam(significand, 0, distance - 64);
  return {0, s.kept | (s.extra != 0 ? 1 : 0)};
}

}  // namespace core

namespace {

using namespace core;

constexpr uint64_t kQuietBit = 0x4000000000000000u;

[[noreturn]] VETSI_COLD void RaiseZeroDivide() { throw EZeroDivide(); }

inline bool IsSignallingNaN(Extended x) {
  return x.IsNaN() && !x.IsUnsupported() && (x.Significand() & kQuietBit) == 0;
}

// The same rounding for a nonzero significand (with extra) whose top bit may
// be anywhere: the difference of a subtraction.
VETSI_INLINE Extended NormalizeRoundPack(bool negative, int32_t exponent, uint64_t significand,
                                         uint64_t extra) {
  if (significand == 0) {
    significand = extra;
    extra = 0;
    exponent -= 64;
  }
  const int shift = std::countl_zero(significand);
  // Shifting in two steps keeps a shift of 0 free of a shift by 64.
  significand = (significand << shift) | ((extra >> 1) >> (63 - shift));
  extra <<= shift;
  return RoundPack(negative, {exponent - shift, significand, extra});
}

// The operand cases the fast paths leave out, common to all two-operand
// operations: unsupported encodings and signalling NaNs fault; a quiet NaN
// wins. Returns true with `result` set when the operation is decided.
bool TakeNaNOperands(Extended a, Extended b, Extended& result) {
  if (a.IsUnsupported() || b.IsUnsupported() || IsSignallingNaN(a) || IsSignallingNaN(b)) {
    RaiseInvalidOp();
  }
  if (!a.IsNaN() && !b.IsNaN()) return false;
  if (!b.IsNaN()) {
    result = a;
  } else if (!a.IsNaN()) {
    result = b;
  } else if (a.Significand() != b.Significand()) {
    result = a.Significand() > b.Significand() ? a : b;
  } else {
    result = a.SignBit() ? b : a;
  }
  return true;
}

VETSI_INLINE Extended AddFinite(bool negativeA, Unpacked a, bool negativeB, Unpacked b) {
  // a becomes the operand of the larger magnitude; the result takes its sign.
  if (b.exponent > a.exponent || (b.exponent == a.exponent && b.significand > a.significand)) {
    std::swap(a, b);
    std::swap(negativeA, negativeB);
  }
  if (negativeA == negativeB) return RoundPack(negativeA, AddMagnitudes(a, b));
  const wide::U128 aligned = Align(b.significand, static_cast<uint32_t>(a.exponent - b.exponent));
  const uint64_t differenceLo = 0 - aligned.lo;
  const uint64_t differenceHi = a.significand - aligned.hi - (aligned.lo != 0 ? 1 : 0);
  // Equal magnitudes cancel to +0, as rounding to nearest gives.
  if ((differenceHi | differenceLo) == 0) return Zero(false);
  return NormalizeRoundPack(negativeA, a.exponent, differenceHi, differenceLo);
}

VETSI_COLD Extended MultiplySpecial(Extended a, Extended b) {
  Extended result;
  if (TakeNaNOperands(a, b, result)) return result;
  const bool negative = a.SignBit() != b.SignBit();
  if (a.IsInfinity() || b.IsInfinity()) {
    if (a.IsZero() || b.IsZero()) RaiseInvalidOp();
    return Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return Zero(negative);
  return RoundPack(negative, Multiply(Unpack(a), Unpack(b)));
}

VETSI_COLD Extended DivideSpecial(Extended a, Extended b) {
  Extended result;
  if (TakeNaNOperands(a, b, result)) return result;
  const bool negative = a.SignBit() != b.SignBit();
  if (a.IsInfinity()) {
    if (b.IsInfinity()) RaiseInvalidOp();
    return Infinity(negative);
  }
  if (b.IsInfinity()) return Zero(negative);
  if (b.IsZero()) {
    if (a.IsZero()) RaiseInvalidOp();
    RaiseZeroDivide();
  }
  if (a.IsZero()) return Zero(negative);
  return RoundPack(negative, Divide(Unpack(a), Unpack(b)));
}

VETSI_COLD Extended AddSpecial(Extended a, Extended b) {
  Extended result;
  if (TakeNaNOperands(a, b, result)) return result;
  if (a.IsInfinity()) {
    if (b.IsInfinity() && a.SignBit() != b.SignBit()) RaiseInvalidOp();
    return a;
  }
  if (b.IsInfinity()) return b;
  if (a.IsZero() && b.IsZero()) return Zero(a.SignBit() && b.SignBit());
  // A sum with one zero is the other operand, rounded: a pseudo-denormal
  // comes out in its canonical form.
  if (a.IsZero()) {
    const Unpacked u = Unpack(b);
    return RoundPack(b.SignBit(), {u.exponent, u.significand, 0});
  }
  if (b.IsZero()) {
    const Unpacked u = Unpack(a);
    return RoundPack(a.SignBit(), {u.exponent, u.significand, 0});
  }
  return AddFinite(a.SignBit(), Unpack(a), b.SignBit(), Unpack(b));
}

// For comparisons: any NaN faults; the rest compare by value.
void CheckComparable(Extended a, Extended b) {
  if (a.IsNaN() || b.IsNaN() || a.IsUnsupported() || b.IsUnsupported()) RaiseInvalidOp();
}

// The magnitude as a pair that orders like the value; pseudo-denormals read as
// exponent 1, where their value lies.
struct MagnitudeKey {
  int exponent;
  uint64_t significand;
  friend constexpr auto operator<=>(MagnitudeKey, MagnitudeKey) = default;
};
constexpr MagnitudeKey KeyOf(Extended x) {
  const int exponent = x.BiasedExponent();
  return {exponent == 0 && (x.Significand() >> 63) != 0 ? 1 : exponent, x.Significand()};
}

// The store into format F as ToDouble and ToSingle make it, with its faults:
// an unsupported encoding or a signalling NaN raises EInvalidOp, a quiet NaN
// keeps the top of its fraction, a value from past the largest finite one
// raises EOverflow. F's bits, sign included.
template <BinaryFormat F>
VETSI_COLD uint64_t StoreRaising(Extended x) {
  if (x.IsUnsupported() || IsSignallingNaN(x)) RaiseInvalidOp();
  if (x.IsNaN()) {
    return WithSign<F>(x.SignBit(), (static_cast<uint64_t>(F.MaxExponent()) << F.FractionBits()) |
                                        ((x.Significand() << 1) >> (64 - F.FractionBits())));
  }
  const StoredBits stored = Store<F>(x);
  if (stored.overflow) RaiseOverflow();
  return stored.bits;
}

// The exact extended value of format F's encoding `bits`.
template <BinaryFormat F>
Extended Widen(uint64_t bits) {
  const uint16_t sign = SignWord(((bits >> F.SignShift()) & 1) != 0);
  const int32_t exponent = static_cast<int32_t>((bits >> F.FractionBits()) & F.MaxExponent());
  const uint64_t fraction = bits & ((uint64_t{1} << F.FractionBits()) - 1);
  const int spare = 63 - F.FractionBits();  // the bits below the fraction in a significand
  if (exponent == F.MaxExponent()) {
    // Infinities and NaNs: the fraction's top bit, the quiet bit, stays where
    // it was relative to the integer bit, so a signalling NaN stays one.
    return Extended::FromBits(sign | kMaxExponent, kIntegerBit | (fraction << spare));
  }
  if (exponent == 0) {
    if (fraction == 0) return Extended::FromBits(sign, 0);
    // Subnormals are normal extended values: fraction * 2^(1 - bias - fraction bits).
    const int shift = std::countl_zero(fraction);
    return Extended::FromBits(
        static_cast<uint16_t>(sign | (kBias + 63 - (F.Bias() - 1 + F.FractionBits()) - shift)),
        fraction << shift);
  }
  return Extended::FromBits(static_cast<uint16_t>(sign | (exponent + kBias - F.Bias())),
                            kIntegerBit | (fraction << spare));
}

}  // namespace

namespace core {

template <BinaryFormat F>
StoredBits Store(Extended x) {
  assert(!x.IsNaN() && !x.IsUnsupported());
  const auto withSign = [&](uint64_t bits) { return WithSign<F>(x.SignBit(), bits); };
  if (x.IsInfinity()) {
    return {withSign(static_cast<uint64_t>(F.MaxExponent()) << F.FractionBits()), false};
  }
  if (x.IsZero()) return {withSign(0), false};
  const Unpacked u = Unpack(x);
  const int32_t exponent = ExponentIn<F>(u.exponent);
  if (exponent > F.MaxFinite()) return {0, true};
  if (exponent >= 1) {
    const uint64_t bits = RoundedBits<F>(exponent, u.significand);
    return {withSign(bits), Overflows<F>(bits)};
  }
  // Subnormals: multiples of the smallest one; rounding up to the smallest
  // normal value makes its encoding, which is that same integer.
  const Shifted s =
      ShiftRightJam(u.significand, 0, static_cast<uint32_t>(64 - F.precision + 1 - exponent));
  return {withSign(s.kept + RoundsUp(s.kept, s.extra)), false};
}
template StoredBits Store<kDouble>(Extended x);
template StoredBits Store<kSingle>(Extended x);

}  // namespace core

Extended operator*(Extended a, Extended b) {
  const bool negative = ((a.SignExponent() ^ b.SignExponent()) & kSignMask) != 0;
  if (VETSI_LIKELY(IsNormal(a) && IsNormal(b))) {
    return RoundPack(negative, Multiply({a.BiasedExponent(), a.Significand()},
                                        {b.BiasedExponent(), b.Significand()}));
  }
  return MultiplySpecial(a, b);
}

Extended operator/(Extended a, Extended b) {
  const bool negative = ((a.SignExponent() ^ b.SignExponent()) & kSignMask) != 0;
  if (VETSI_LIKELY(IsNormal(a) && IsNormal(b))) {
    return RoundPack(negative, Divide({a.BiasedExponent(), a.Significand()},
                                      {b.BiasedExponent(), b.Significand()}));
  }
  return DivideSpecial(a, b);
}

Extended operator+(Extended a, Extended b) {
  if (VETSI_LIKELY(IsNormal(a) && IsNormal(b))) {
    return AddFinite(a.SignBit(), {a.BiasedExponent(), a.Significand()}, b.SignBit(),
                     {b.BiasedExponent(), b.Significand()});
  }
  return AddSpecial(a, b);
}

Extended operator-(Extended a, Extended b) {
  // Negating a NaN would change which one wins a tie of two quiet NaNs; the
  // unit's subtraction keeps b's sign for that choice.
  if (b.IsNaN()) return a + b;
  return a + (-b);
}

Extended Extended::RoundToInteger() const {
  const int32_t exponent = BiasedExponent();
  if (exponent >= kBias + 63) {  // already integral, or not finite
    if (IsUnsupported() || IsSignallingNaN(*this)) RaiseInvalidOp();
    return *this;
  }
  if (IsUnsupported()) RaiseInvalidOp();
  if (exponent < kBias - 1) return Zero(SignBit());  // below one half
  // 1 to 64 fraction bits: round them off, then normalize the integer again.
  const uint64_t integer = RoundToIntegerBits(significand_, kBias + 63 - exponent);
  if (integer == 0) return Zero(SignBit());
  const int shift = std::countl_zero(integer);
  return FromBits(static_cast<uint16_t>(SignWord(SignBit()) | (kBias + 63 - shift)),
                  integer << shift);
}

bool operator==(Extended a, Extended b) {
  CheckComparable(a, b);
  if (a.IsZero() && b.IsZero()) return true;
  return a.SignBit() == b.SignBit() && KeyOf(a) == KeyOf(b);
}

bool operator<(Extended a, Extended b) {
  CheckComparable(a, b);
  if (a.SignBit() != b.SignBit()) return a.SignBit() && !(a.IsZero() && b.IsZero());
  return a.SignBit() ? KeyOf(b) < KeyOf(a) : KeyOf(a) < KeyOf(b);
}

Extended Extended::FromDouble(double value) { return Widen<kDouble>(BitCast<uint64_t>(value)); }

Extended Extended::FromSingle(float value) { return Widen<kSingle>(BitCast<uint32_t>(value)); }

double Extended::ToDouble() const {
  // The double's biased exponent for the same value, when this one is normal.
  const int32_t doubleExponent = DoubleExponent(BiasedExponent());
  if (VETSI_LIKELY((significand_ >> 63) != 0 &&
                   static_cast<uint32_t>(doubleExponent - 1) < kDoubleMaxFinite)) {
    return RoundToDouble(SignBit(), doubleExponent, significand_);
  }
  return BitCast<double>(StoreRaising<kDouble>(*this));
}

float Extended::ToSingle() const {
  return BitCast<float>(static_cast<uint32_t>(StoreRaising<kSingle>(*this)));
}

}  // namespace vetsi
