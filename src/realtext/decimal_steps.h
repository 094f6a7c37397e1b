// The writer's steps: a magnitude scaled into [1, 16) by passes of powers of
// ten, then its digit integer, v times 10^17 rounded twice, and the digit
// string. Every text that no shortcut decides is written from these; tests
// hold each step on its own.
#pragma once

#include <cstdint>

#include "integer_powers.h"
#include "vetsi/extended.h"

namespace vetsi {

// A non-negative magnitude brought into [1, 16) by a power of ten: `scaled`
// times 10^`exponent` approximates the magnitude (zero gives 0 and 0).
struct DecimalScale {
  int32_t exponent = 0;
  Extended scaled;
};
DecimalScale ScaleToDecimal(Extended magnitude);

// The decimal digits of a scaled value v (0 <= v < 16): v times 10^17, rounded
// to extended precision and then to an integer. When that integer reaches
// 10^18 the string starts with a "1" (`leadingOne`) followed by the 18 digits
// of the rest; otherwise it is the 18 digits of the integer, leading zeros kept.
struct DigitString {
  char digits[19];
  int count = 18;  // 18, or 19 with the leading "1"
  bool leadingOne = false;
};
DigitString MakeDigits(Extended scaled);

// The digit integer of a magnitude by the steps, scaled (when `scale`) by
// ScaleToDecimal's passes, and the decimal exponent of the scaling. Raises
// EInvalidOp for an unsupported encoding, as the unit's first step on it does.
struct StepDigits {
  uint64_t m;
  int32_t exponent;
};
StepDigits DigitsBySteps(Extended magnitude, bool scale);

// The length of a digit integer's digit string.
inline int DigitCount(uint64_t m) { return m >= IntegerPowersOfTen[18] ? 19 : 18; }

}  // namespace vetsi
