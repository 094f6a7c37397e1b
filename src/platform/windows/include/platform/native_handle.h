// The type of a handle on Windows: the system's HANDLE, a pointer, held as an
// integer of its width so that this header needs no system header.
#pragma once

#include <cstdint>

namespace vetsi::platform {

using Handle = intptr_t;

}  // namespace vetsi::platform
