// The type of a handle on POSIX: a file descriptor.
#pragma once

namespace vetsi::platform {

using Handle = int;

}  // namespace vetsi::platform
