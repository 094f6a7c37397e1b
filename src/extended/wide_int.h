// 128-bit helpers for the extended arithmetic: a 64 x 64 -> 128 product and a
// 128 / 64 -> 64 quotient. Built on the compiler's 128-bit integer where it has
// one; 32-bit targets (i686) get portable versions made of 64-bit operations.
#pragma once

#include <cassert>
#include <cstdint>

#include "compiler.h"

namespace vetsi::wide {

struct U128 {
  uint64_t hi;
  uint64_t lo;
};

inline U128 Multiply(uint64_t a, uint64_t b) {
#if defined(VETSI_HAVE_UINT128)
  const Uint128 p = static_cast<Uint128>(a) * b;
  return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#else
  // Schoolbook product of 32-bit halves; the middle sum cannot overflow 64 bits
  // because each partial product is below 2^64 - 2^33 + 1.
  const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
#endif
}

// The quotient of (hi:lo) / d and its remainder. Requires hi < d, so the
// quotient fits in 64 bits, and d >= 2^63 (a normalized significand).
struct QuotientRemainder {
  uint64_t quotient;
  uint64_t remainder;
};

inline QuotientRemainder Divide(uint64_t hi, uint64_t lo, uint64_t d) {
  // Outside this domain the quotient does not fit; on x86 the divide
  // instruction would trap, and the trap would reach the user as a division
  // by zero.
  assert(hi < d && (d >> 63) != 0);
#if defined(VETSI_HAVE_DIVIDE_128_BY_64)
  // The compiler cannot know that the quotient fits and would call the
  // general 128-bit division routine; the divide instruction does it in one.
  uint64_t q, r;
  Divide128By64(hi, lo, d, q, r);
  return {q, r};
#elif defined(VETSI_HAVE_UINT128)
  const Uint128 n = (static_cast<Uint128>(hi) << 64) | lo;
  return {static_cast<uint64_t>(n / d), static_cast<uint64_t>(n % d)};
#else
  // Two steps of long division in base 2^32 (Knuth's algorithm D with a
  // normalized divisor): each 32-bit quotient digit is estimated from the top
  // of the partial remainder and corrected at most twice.
  const uint64_t d1 = d >> 32, d0 = d & 0xFFFFFFFFu;
  uint64_t digits[2];
  uint64_t rem_hi = hi;  // the partial remainder, always below d
  uint64_t next = lo;
  for (uint64_t& digit : digits) {
    const uint64_t top = next >> 32;
    next <<= 32;
    uint64_t qhat = rem_hi / d1;
    uint64_t rhat = rem_hi % d1;
    while (qhat >> 32 || qhat * d0 > ((rhat << 32) | top)) {
      --qhat;
      rhat += d1;
      if (rhat >> 32) break;
    }
    // (rem_hi:top) - qhat * d, computed modulo 2^64: the true value is below d.
    rem_hi = ((rem_hi << 32) | top) - qhat * d;
    digit = qhat;
  }
  return {(digits[0] << 32) | digits[1], rem_hi};
#endif
}

// The same quotient by a divisor with its precomputed reciprocal,
// floor((2^128 - 1) / d) - 2^64: two products and at most two corrections,
// several times faster than a divide instruction (Moller and Granlund,
// "Improved division by invariant integers").
inline QuotientRemainder DivideWithReciprocal(uint64_t hi, uint64_t lo, uint64_t d,
                                              uint64_t reciprocal) {
  assert(hi < d && (d >> 63) != 0);
  const U128 product = Multiply(reciprocal, hi);
  const uint64_t q0 = product.lo + lo;
  uint64_t q = product.hi + hi + (q0 < lo ? 1 : 0) + 1;
  uint64_t r = lo - q * d;
  // The corrections go either way about as often as not, so the first is
  // arithmetic rather than a branch; the second is rare.
  const uint64_t over = 0 - static_cast<uint64_t>(r > q0);
  q += over;  // minus one
  r += d & over;
  if (r >= d) [[unlikely]] {
    ++q;
    r -= d;
  }
  return {q, r};
}

// DivideWithReciprocal's first estimate of (hi:lo) / d, one product without
// the remainder or its corrections: floor(((hi:lo) + hi * reciprocal / 2^64)
// / 2^64), never above the exact quotient and within 3 below it (the bound
// that a caller needs is beside the caller).
inline uint64_t EstimateQuotient(uint64_t hi, uint64_t lo, uint64_t reciprocal) {
  const U128 product = Multiply(reciprocal, hi);
  return product.hi + hi + (product.lo + lo < lo ? 1 : 0);
}

}  // namespace vetsi::wide
