// The one arithmetic core of the 80-bit extended format: the encoding's
// constants, the unpacked form that operations compute in, the exact product
// and quotient of two unpacked values, and the roundings every result goes
// through (to a 64-bit significand, to an integer, to a double). Extended's
// operators, the power-of-ten scaling and the digit steps are all built on it,
// so that each rounding rule is written once.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

#include "compiler.h"
#include "vetsi/extended.h"
#include "wide_int.h"

namespace vetsi::core {

constexpr int32_t kBias = 0x3FFF;
constexpr int32_t kMaxExponent = 0x7FFF;  // infinities and NaNs
constexpr uint16_t kSignMask = 0x8000;
constexpr uint64_t kIntegerBit = 0x8000000000000000u;

constexpr uint16_t SignWord(bool negative) { return negative ? kSignMask : 0; }

constexpr Extended Infinity(bool negative) {
  return Extended::FromBits(SignWord(negative) | kMaxExponent, kIntegerBit);
}
constexpr Extended Zero(bool negative) { return Extended::FromBits(SignWord(negative), 0); }

// The binary formats that values are stored into and loaded from: a hidden
// integer bit and `precision - 1` fraction bits; a biased exponent of 1 to
// MaxFinite for normal values, all ones for infinities and NaNs; subnormals
// are multiples of 2^(1 - Bias - (precision - 1)). The sign is the top bit.
struct BinaryFormat {
  int precision;
  int exponentBits;
  constexpr int FractionBits() const { return precision - 1; }
  constexpr int32_t Bias() const { return (int32_t{1} << (exponentBits - 1)) - 1; }
  constexpr int32_t MaxExponent() const { return (int32_t{1} << exponentBits) - 1; }
  constexpr int32_t MaxFinite() const { return MaxExponent() - 1; }
  constexpr int SignShift() const { return exponentBits + FractionBits(); }
};
inline constexpr BinaryFormat kDouble{53, 11};
inline constexpr BinaryFormat kSingle{24, 8};

// The double's constants by the names the conversions use.
constexpr int32_t kDoubleBias = kDouble.Bias();
constexpr int32_t kDoubleMaxFinite = kDouble.MaxFinite();
constexpr int32_t kDoubleMaxExponent = kDouble.MaxExponent();

// The one rounding rule of the unit: away from the kept part when the dropped
// part is above one half, to an even kept part when it is exactly one half.
// Computed without branches: on random operands the outcome is a coin toss.
constexpr uint64_t RoundsUp(uint64_t kept, uint64_t extra) {
  return (extra >> 63) & (static_cast<uint64_t>((extra << 1) != 0) | (kept & 1));
}

// A finite, nonzero value spread out for computing: value =
// significand * 2^(exponent - 16383 - 63). The exponent is not bounded: below
// 1 for values in the subnormal range, above 32766 for values beyond the
// format.
struct Unpacked {
  int32_t exponent;
  uint64_t significand;
};

// A significand and the bits below it (`extra`, as in Exact) moved `distance`
// bits to the right (1 or more): the bits that fall off become the new extra's
// top bits, and anything nonzero below them, the old extra included, one
// sticky bit at its bottom, far below any rounding position.
struct Shifted {
  uint64_t kept;
  uint64_t extra;
};
constexpr Shifted ShiftRightJam(uint64_t significand, uint64_t extra, uint32_t distance) {
  assert(distance >= 1);
  const uint64_t sticky = extra != 0 ? 1 : 0;
  if (distance < 64) return {significand >> distance, (significand << (64 - distance)) | sticky};
  return {0, (distance == 64 ? significand : (significand != 0 ? 1 : 0)) | sticky};
}

// An exact result: (significand + extra / 2^64) * 2^(exponent - 16383 - 63),
// with the significand normalized (bit 63 set). `extra` holds the half bit on
// top; any other bit of it set means "something nonzero further down".
struct Exact {
  int32_t exponent;
  uint64_t significand;
  uint64_t extra;
};

// The encoding of a normal value: sign, biased exponent 1..32766, significand.
constexpr Extended Pack(bool negative, Unpacked x) {
  return Extended::FromBits(static_cast<uint16_t>(SignWord(negative) | x.exponent), x.significand);
}

// True when `x` is a normal value of the format: the fast paths take these.
constexpr bool IsNormal(Extended x) {
  return static_cast<uint16_t>(x.BiasedExponent() - 1) < 0x7FFE && (x.Significand() >> 63) != 0;
}
constexpr bool InNormalRange(int32_t exponent) {
  return static_cast<uint32_t>(exponent - 1) < static_cast<uint32_t>(kMaxExponent - 1);
}

// A normal value's exponent and significand as they stand (IsNormal).
constexpr Unpacked UnpackNormal(Extended x) { return {x.BiasedExponent(), x.Significand()}; }

// Finite and nonzero values only (normal, subnormal or pseudo-denormal).
inline Unpacked Unpack(Extended x) {
  const int32_t exponent = x.BiasedExponent();
  if (exponent != 0) return {exponent, x.Significand()};
  const int shift = std::countl_zero(x.Significand());
  return {1 - shift, x.Significand() << shift};
}

// An exact result rounded to a 64-bit significand, nearest with ties to even,
// the exponent left unbounded. The rounding itself without a branch (it goes
// either way about as often as not); rounding up all ones, which carries into
// the exponent, by a branch that the processor predicts.
VETSI_INLINE Unpacked RoundSignificand(Exact x) {
  assert((x.significand >> 63) != 0);
  const uint64_t rounded = x.significand + RoundsUp(x.significand, x.extra);
  if (VETSI_UNLIKELY(rounded == 0)) return {x.exponent + 1, kIntegerBit};
  return {x.exponent, rounded};
}

// RoundPack for results outside exponents 1..32765: tiny ones go onto the
// subnormal grid, too large ones raise EOverflow. Out of line, so that the
// common path stays small.
VETSI_COLD Extended RoundPackAtEdges(bool negative, Exact x);

// Rounds an exact result to an extended value: nearest with ties to even,
// results below the normal range onto the 2^-16445 grid without a fault,
// EOverflow beyond the largest finite value.
VETSI_INLINE Extended RoundPack(bool negative, Exact x) {
  assert((x.significand >> 63) != 0);
  if (VETSI_UNLIKELY(static_cast<uint32_t>(x.exponent - 1) >= 0x7FFD)) {
    return RoundPackAtEdges(negative, x);
  }
  return Pack(negative, RoundSignificand(x));
}

// A significand moved `distance` bits to the right, as 128 bits: `hi` lines up
// with the significand of the operand it is added to, `lo` holds the bits
// below. What falls off beyond 128 bits is kept as one sticky bit, far below
// any rounding position.
VETSI_COLD wide::U128 AlignFar(uint64_t significand, uint32_t distance);
VETSI_INLINE wide::U128 Align(uint64_t significand, uint32_t distance) {
  if (VETSI_LIKELY(distance < 64)) {
    return {significand >> distance, (significand << 1) << (63 - distance)};  // no shift by 64
  }
  return AlignFar(significand, distance);
}

// a + b for two values of one sign, a the larger magnitude: exact. A carry out
// of the significand moves the sum one bit to the right, the carry on top.
VETSI_INLINE Exact AddMagnitudes(Unpacked a, Unpacked b) {
  assert(a.exponent >= b.exponent);
  const wide::U128 aligned = Align(b.significand, static_cast<uint32_t>(a.exponent - b.exponent));
  const uint64_t sum = a.significand + aligned.hi;
  if (sum < aligned.hi) {
    const Shifted carried = ShiftRightJam(sum, aligned.lo, 1);
    return {a.exponent + 1, carried.kept | kIntegerBit, carried.extra};
  }
  return {a.exponent, sum, aligned.lo};
}

// a * b, exact. Two normalized significands give a product in [2^126, 2^128):
// its top 64 bits after normalizing are the significand, the rest is `extra`.
VETSI_INLINE Exact Multiply(Unpacked a, Unpacked b) {
  assert((a.significand >> 63) != 0 && (b.significand >> 63) != 0);
  const wide::U128 product = wide::Multiply(a.significand, b.significand);
  // A shift by 0 or 1, as arithmetic rather than a branch or a select (which
  // the compiler may turn into one): the top bit is a coin toss on random
  // operands, so a branch here would often be mispredicted.
  const int shift = static_cast<int>(1 - (product.hi >> 63));
  return {a.exponent + b.exponent - (kBias - 1) - shift,
          (product.hi << shift) | ((product.lo >> 63) & static_cast<uint64_t>(shift)),
          product.lo << shift};
}

// The dividend of a / b as 128 bits, a.significand * 2^63 when a's
// significand is not below b's and * 2^64 otherwise, so that the quotient by
// b's significand has 64 bits with the top one set; and the exponent of that
// quotient.
struct Dividend {
  int32_t exponent;
  uint64_t hi;
  uint64_t lo;
};
VETSI_INLINE Dividend AlignDividend(Unpacked a, Unpacked b) {
  const uint64_t notBelow = a.significand >= b.significand ? 1 : 0;
  return {a.exponent - b.exponent + kBias - 1 + static_cast<int32_t>(notBelow),
          a.significand >> notBelow, (a.significand << 63) & (0 - notBelow)};
}

// The exact quotient from the 64-bit quotient and its remainder: the
// remainder against half of the divisor tells all the rounding needs (zero,
// below one half, at it, or above it).
VETSI_INLINE Exact QuotientOf(int32_t exponent, wide::QuotientRemainder qr, uint64_t divisor) {
  const uint64_t rest = divisor - qr.remainder;
  const uint64_t half = qr.remainder >= rest ? 1 : 0;
  // Bitwise, not short-circuit: a branch on a coin toss would be mispredicted.
  const uint64_t sticky =
      static_cast<uint64_t>(qr.remainder != 0) & static_cast<uint64_t>(qr.remainder != rest);
  return {exponent, qr.quotient, (half << 63) | sticky};
}

// a / b, exact in the sense of Exact (the quotient's bits and a sticky rest).
VETSI_INLINE Exact Divide(Unpacked a, Unpacked b) {
  assert((a.significand >> 63) != 0 && (b.significand >> 63) != 0);
  const Dividend n = AlignDividend(a, b);
  return QuotientOf(n.exponent, wide::Divide(n.hi, n.lo, b.significand), b.significand);
}

// a / b rounded to a 64-bit significand, the exponent left unbounded, for a
// divisor whose reciprocal is at hand (a table entry): two products instead
// of a divide instruction. The rounding is RoundSignificand's of QuotientOf's
// result, decided on the remainder directly, which shortens the chain that a
// scaling waits for: up when the remainder is above half of the divisor.
//
// The quotient of two significands is never a midpoint, so no tie needs
// breaking. With the dividend a * 2^s (s = 63 or 64, AlignDividend) and b =
// o * 2^t (o odd), a remainder of b / 2 would mean a * 2^(s+1) = (2q + 1) * b,
// so that a's odd part would be (2q + 1) * o >= 2q + 1 > 2^64 (the quotient q
// is at least 2^63): more than a 64-bit significand holds.
VETSI_INLINE Unpacked DivideRounded(Unpacked a, Unpacked b, uint64_t reciprocal) {
  assert((a.significand >> 63) != 0 && (b.significand >> 63) != 0);
  const Dividend n = AlignDividend(a, b);
  const wide::QuotientRemainder qr =
      wide::DivideWithReciprocal(n.hi, n.lo, b.significand, reciprocal);
  const uint64_t rest = b.significand - qr.remainder;
  assert(qr.remainder != rest);
  const uint64_t rounded = qr.quotient + static_cast<uint64_t>(qr.remainder > rest);
  if (VETSI_UNLIKELY(rounded == 0)) return {n.exponent + 1, kIntegerBit};
  return {n.exponent, rounded};
}

// A significand rounded to an integer when the lowest `fractionBits` of it
// (1 to 64) are the fraction: nearest with ties to even. The result may reach
// 2^(64 - fractionBits), one bit more than the kept part.
constexpr uint64_t RoundToIntegerBits(uint64_t significand, int fractionBits) {
  assert(fractionBits >= 1 && fractionBits <= 64);
  const uint64_t kept = fractionBits == 64 ? 0 : significand >> fractionBits;
  const uint64_t extra = significand << (64 - fractionBits);
  return kept + RoundsUp(kept, extra);
}

[[noreturn]] VETSI_COLD void RaiseOverflow();
[[noreturn]] VETSI_COLD void RaiseInvalidOp();

// A format's biased exponent for an unpacked extended exponent.
template <BinaryFormat F>
constexpr int32_t ExponentIn(int32_t exponent) {
  return exponent - kBias + F.Bias();
}
constexpr int32_t DoubleExponent(int32_t exponent) { return ExponentIn<kDouble>(exponent); }

// The store into format F of a normalized significand whose exponent in F is
// 1 to MaxFinite: nearest with ties to even to F's precision. Returns F's
// bits without the sign; where rounding reaches the next power of two past
// the largest finite value its exponent field is all ones (the store's
// overflow), which the caller checks.
template <BinaryFormat F>
VETSI_INLINE uint64_t RoundedBits(int32_t exponent, uint64_t significand) {
  assert((significand >> 63) != 0 && exponent >= 1 && exponent <= F.MaxFinite());
  const uint64_t kept = significand >> (64 - F.precision);
  const uint64_t rounded = kept + RoundsUp(kept, significand << F.precision);  // up to 2^precision
  // Adding the significand with its integer bit carries into the exponent
  // field, also when rounding reached 2^precision.
  return (static_cast<uint64_t>(exponent - 1) << F.FractionBits()) + rounded;
}
template <BinaryFormat F>
constexpr bool Overflows(uint64_t bits) {
  return (bits >> F.FractionBits()) > static_cast<uint64_t>(F.MaxFinite());
}
template <BinaryFormat F>
constexpr uint64_t WithSign(bool negative, uint64_t bits) {
  return (static_cast<uint64_t>(negative) << F.SignShift()) | bits;
}

VETSI_INLINE uint64_t RoundedDoubleBits(int32_t doubleExponent, uint64_t significand) {
  return RoundedBits<kDouble>(doubleExponent, significand);
}
constexpr bool DoubleOverflows(uint64_t bits) { return Overflows<kDouble>(bits); }
inline double SignedDouble(bool negative, uint64_t bits) {
  return BitCast<double>(WithSign<kDouble>(negative, bits));
}

// RoundedDoubleBits as the store makes it: raises EOverflow where rounding
// reaches 2^1024.
VETSI_INLINE double RoundToDouble(bool negative, int32_t doubleExponent, uint64_t significand) {
  const uint64_t bits = RoundedDoubleBits(doubleExponent, significand);
  if (VETSI_UNLIKELY(DoubleOverflows(bits))) RaiseOverflow();
  return SignedDouble(negative, bits);
}

// A store into format F that does not raise: its bits, sign included, or
// `overflow` where the store raises EOverflow (the bits are then not set).
// For every value but NaNs and the encodings the unit does not support (no
// reading yields those): zeros, subnormals, normal values and infinities.
struct StoredBits {
  uint64_t bits;
  bool overflow;
};
template <BinaryFormat F>
StoredBits Store(Extended x);
extern template StoredBits Store<kDouble>(Extended x);
extern template StoredBits Store<kSingle>(Extended x);

// The same as a double.
struct StoredDouble {
  double value;
  bool overflow;
};
inline StoredDouble StoreDouble(Extended x) {
  const StoredBits stored = Store<kDouble>(x);
  return {BitCast<double>(stored.bits), stored.overflow};
}

}  // namespace vetsi::core
