// The type of a handle in WebAssembly: the number of the standard stream.
#pragma once

namespace vetsi::platform {

using Handle = int;

}  // namespace vetsi::platform
