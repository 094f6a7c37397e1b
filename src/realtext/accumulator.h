// The digits of a number taken together as one whole number, as the reading
// rounds it: a plain integer while it fits in 64 bits, then an unpacked
// extended value, each step rounded.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

#include "core.h"
#include "powers_of_ten.h"
#include "vetsi/extended.h"

namespace vetsi {

// A nonzero 64-bit integer, unpacked exactly.
inline core::Unpacked UnpackInteger(uint64_t n) {
  assert(n != 0);
  const int shift = std::countl_zero(n);
  return {core::kBias + 63 - shift, n << shift};
}

// The exact extended value of a 64-bit integer.
inline Extended FromInteger(uint64_t n) {
  return n == 0 ? Extended() : core::Pack(false, UnpackInteger(n));
}

// The digits of a number taken one at a time, v * 10 + digit with each step
// rounded. While the digits read so far fit in 64 bits every one of those
// steps is exact, so the accumulator is a plain integer until the next step
// would leave 64 bits; from then on it is an unpacked extended value and each
// step rounds as the operators do. Its exponent is not bounded: the value only
// grows, so once it lies beyond the extended range a step has overflowed,
// where the operators would raise EOverflow, and the accumulation stops.
class Accumulator {
 public:
  explicit Accumulator(uint64_t integer = 0) : integer_(integer) {}
  void Push(unsigned digit) {
    if (!extended_) {
      if (integer_ <= (UINT64_MAX - digit) / 10) {
        integer_ = integer_ * 10 + digit;
        return;
      }
      x_ = UnpackInteger(integer_);
      extended_ = true;
    }
    x_ = core::RoundSignificand(core::Multiply(x_, core::UnpackNormal(PowersOfTen1[1])));
    // Adding 0 leaves the value as it is.
    if (digit != 0) x_ = core::RoundSignificand(core::AddMagnitudes(x_, UnpackInteger(digit)));
  }
  bool Overflowed() const { return extended_ && x_.exponent > core::kMaxExponent - 1; }
  // The value; an infinity once it has overflowed.
  Extended Value() const {
    if (!extended_) return FromInteger(integer_);
    if (Overflowed()) return Extended::FromBits(core::kMaxExponent, core::kIntegerBit);
    return core::Pack(false, x_);
  }

 private:
  uint64_t integer_ = 0;
  bool extended_ = false;
  core::Unpacked x_{};
};

// The digits of a span (a point among them passed over) taken together as one
// whole number, as the accumulation rounds it; stops once it has overflowed.
template <typename Unit>
Accumulator AccumulateDigits(const Unit* p, const Unit* end) {
  Accumulator accumulator;
  for (; p != end && !accumulator.Overflowed(); ++p) {
    if (*p != Unit('.')) accumulator.Push(static_cast<unsigned>(*p - Unit('0')));
  }
  return accumulator;
}

}  // namespace vetsi
