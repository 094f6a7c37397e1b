// The three tables of powers of ten by which ScaleByPowerOfTen composes every
// decimal exponent from 1 to 5119 (31 + 32 * 15 + 512 * 9), and the factors
// with which the writer estimates a digit integer in one product. The entries
// come from tools/gen_powers_of_ten.py, which rounds each power to the nearest
// extended value with exact integers.
#pragma once

#include <cstdint>
#include <iterator>

#include "decimal_exponent.h"
#include "vetsi/extended.h"

namespace vetsi {

#include "powers_of_ten.inc"

static_assert(std::size(PowersOfTen1) == 32 && std::size(PowersOfTen32) == 16 &&
              std::size(PowersOfTen512) == 10);
static_assert(std::size(DigitScalePowers) == kEstimatedHighest - kEstimatedLowest + 1);

}  // namespace vetsi
