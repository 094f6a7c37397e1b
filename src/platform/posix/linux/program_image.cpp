// The program's own image and path: the ELF image's bounds, which the linker
// gives, and the path, which Linux shows in /proc (or, without it, in the
// auxiliary vector).
#include <sys/auxv.h>
#include <unistd.h>

#include <cstddef>

#include "linux/system_specific.h"

// The program's own image, from the linker: its ELF header (the base of the
// module) and the end of its data.
extern "C" {
extern const char __ehdr_start[] __attribute__((weak, visibility("hidden")));
extern const char _end[] __attribute__((weak, visibility("hidden")));
}

namespace vetsi::platform {

const char* ProgramPathBytes() {
  static char path[4096];
  static bool known = false;
  if (!known) {
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    // Without /proc (a chroot, a minimal container) the name the program was
    // started by stands in, so that a text never names an empty module.
    const auto* started =
        length > 0 ? nullptr : reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (started != nullptr) {
      size_t i = 0;
      for (; started[i] != '\0' && i + 1 < sizeof path; ++i) path[i] = started[i];
      path[i] = '\0';
    }
    known = true;
  }
  return path;
}

bool InProgramImage(uintptr_t address) {
  return __ehdr_start != nullptr && _end != nullptr &&
         address >= reinterpret_cast<uintptr_t>(__ehdr_start) &&
         address < reinterpret_cast<uintptr_t>(_end);
}

uintptr_t ProgramImageBase() { return reinterpret_cast<uintptr_t>(__ehdr_start); }

}  // namespace vetsi::platform
