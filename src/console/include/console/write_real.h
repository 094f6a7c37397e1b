// Writing one real number to a console stream.
#pragma once

#include <cstdint>

#include "console/console_stream.h"
#include "vetsi/realtext.h"

namespace vetsi {

// Writes `value` right-aligned in a field of `width` characters: fixed notation
// with `decimals` digits after the point, scientific for a negative count (see
// FormatReal). No flush and no check: the statement does both.
TConsoleStream& WriteReal(TConsoleStream& stream, int32_t width, int32_t decimals, Extended value);

}  // namespace vetsi
