// Bodies that cause real processor faults, for the tests of the fault paths:
// a write to a low address, an integer division by zero, an endless recursion.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
// Each fault happens in a frame of its own (so that its address lies in the
// test's module), and UBSan must not report the division before the CPU does.
#define VETSI_REAL_FAULT __attribute__((no_sanitize("undefined"), noinline))
#else
#define VETSI_REAL_FAULT
#endif

namespace vetsi::testing {

// Volatile, so that the compiler can prove nothing about the operands.
inline volatile uintptr_t lowAddress = 0x10;
inline volatile int zero = 0;
inline volatile bool deeper = true;  // always: the compiler must not see an endless recursion

VETSI_REAL_FAULT inline void WriteLowAddress() { *reinterpret_cast<volatile int*>(lowAddress) = 1; }
VETSI_REAL_FAULT inline void DivideByZero() { zero = 7 / zero; }
VETSI_REAL_FAULT inline int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return (deeper ? Recurse(depth + 1) : 0) + frame[0];
}
VETSI_REAL_FAULT inline void ExhaustStack() { zero = Recurse(0); }

// An integer division by zero gives 0 on ARM instead of a fault.
#if defined(__aarch64__) || defined(__arm__)
inline constexpr bool kDivisionTraps = false;
#else
inline constexpr bool kDivisionTraps = true;
#endif

// AddressSanitizer moves frames off the stack, where the stack then does not
// run out, and takes over the allocator, which then reports a bad block
// itself instead of faulting on it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif
inline constexpr bool kStackRunsOut = !kAddressSanitizer;

}  // namespace vetsi::testing
