// Reading one real number from a console stream.
#pragma once

#include <cstddef>

#include "console/console_stream.h"
#include "vetsi/realtext.h"

namespace vetsi {

// The longest token a read takes; a longer run of non-blank bytes is read as
// several numbers.
inline constexpr size_t RealTokenMax = 64;

// Skips bytes 0 to 32, takes one token of at most RealTokenMax bytes above 32,
// and converts it. The blank that ends the token is given back to the stream.
// At the end of input before any token: +0 and no status. A token that is not
// a number stores status 106 and gives the digits read before the fault as a
// whole number. Raises EOverflow for a value beyond the extended range.
Extended ReadReal(TConsoleStream& stream);

}  // namespace vetsi
