// The constructs that depend on the compiler, in one place: hints for the
// optimiser and the few built-in operations the code needs. Each has a plain
// form, so that a compiler without the extension still builds the product.
#pragma once

#include <cstdint>
#include <type_traits>
#if __has_include(<version>)
#include <version>
#endif
#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

#if defined(__GNUC__) || defined(__clang__)
// Out of line and out of the hot path: the rare case of a branch.
#define VETSI_COLD __attribute__((cold, noinline))
// Small and hot: inlined into the caller, so its results stay in registers.
#define VETSI_INLINE inline __attribute__((always_inline))
// Kept out of line, so that its caller's common path sets up no frame for it.
#define VETSI_NOINLINE __attribute__((noinline))
#define VETSI_LIKELY(x) __builtin_expect(!!(x), 1)
#define VETSI_UNLIKELY(x) __builtin_expect(!!(x), 0)
// The address the current function returns to: where its caller goes on.
#define VETSI_RETURN_ADDRESS() __builtin_return_address(0)
#elif defined(_MSC_VER)
#include <intrin.h>
#define VETSI_COLD __declspec(noinline)
#define VETSI_INLINE __forceinline
#define VETSI_NOINLINE __declspec(noinline)
#define VETSI_LIKELY(x) (x)
#define VETSI_UNLIKELY(x) (x)
#define VETSI_RETURN_ADDRESS() _ReturnAddress()
#else
#define VETSI_COLD
#define VETSI_INLINE inline
#define VETSI_NOINLINE
#define VETSI_LIKELY(x) (x)
#define VETSI_UNLIKELY(x) (x)
#define VETSI_RETURN_ADDRESS() nullptr
#endif

namespace vetsi {

// A 128-bit unsigned integer, where the compiler has one; 32-bit targets do
// without.
#if defined(__SIZEOF_INT128__)
#define VETSI_HAVE_UINT128 1
using Uint128 = unsigned __int128;
#endif

// x86-64's division of (hi:lo) by d in one instruction, where the compiler
// lets the code name it. Requires hi < d, so that the quotient fits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VETSI_HAVE_DIVIDE_128_BY_64 1
inline void Divide128By64(uint64_t hi, uint64_t lo, uint64_t d, uint64_t& q, uint64_t& r) {
  __asm__("divq %[d]" : "=a"(q), "=d"(r) : [d] "r"(d), "a"(lo), "d"(hi));
}
#endif

// std::bit_cast, where the standard library has it; some C++20 libraries
// (libc++ before 14, which WebAssembly builds use) lack it, and the compilers'
// built-in does the same.
template <class To, class From>
constexpr To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> &&
                std::is_trivially_copyable_v<To>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

// The bytes of `word` in reverse order.
constexpr uint64_t ByteSwap64(uint64_t word) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_bswap64(word);
#else
  uint64_t swapped = 0;
  for (int i = 0; i < 8; ++i, word >>= 8) swapped = (swapped << 8) | (word & 0xFF);
  return swapped;
#endif
}

}  // namespace vetsi
