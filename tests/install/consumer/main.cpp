// Reads and writes numbers through the library, both ways it offers, and
// catches the overflow it raises as a std::exception; exits 0 only when every
// result is the expected one. Built in each C++ standard a user may choose
// (C++17 and later).
#include <vetsi/realtext.h>
#include <vetsi/version.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>

static_assert(VETSI_VERSION ==
              VETSI_VERSION_MAJOR * 10000 + VETSI_VERSION_MINOR * 100 + VETSI_VERSION_PATCH);

int main() {
  const std::string version = std::to_string(VETSI_VERSION_MAJOR) + "." +
                              std::to_string(VETSI_VERSION_MINOR) + "." +
                              std::to_string(VETSI_VERSION_PATCH);
#ifdef VETSI_PACKAGE_VERSION
  // The header is the one that came with the package that CMake found.
  if (version != VETSI_PACKAGE_VERSION) {
    std::printf("vetsi/version.h says %s, the package %s\n", version.c_str(),
                VETSI_PACKAGE_VERSION);
    return 1;
  }
#endif
  // The <charconv>-shaped calls: a number followed by more text, then the
  // value written into a field of 8 with 3 decimals.
  const char text[] = "2e126 rest";
  double value = 0;
  const std::from_chars_result read = vetsi::from_chars(text, text + sizeof text - 1, value);
  char field[16];
  const std::to_chars_result written =
      vetsi::to_chars(field, field + sizeof field, 1234.5678, 8, 3);
  const std::string shown(field, written.ec == std::errc() ? written.ptr : field);

  // The throwing calls: an overflow is a std::exception with its message.
  std::string overflow;
  try {
    overflow = std::to_string(vetsi::ParseRealTextToDouble("1e400").value);
  } catch (const std::exception& error) {
    overflow = error.what();
  }
  std::printf("vetsi %s, C++ %ld: %a [%s] 1e400: %s\n", version.c_str(), __cplusplus, value,
              shown.c_str(), overflow.c_str());
  // 2e126 reads as the double above the nearest one: the extended value is a tie.
  return read.ec == std::errc() && std::strcmp(read.ptr, " rest") == 0 &&
                 value == 0x1.7a2ecc414a04p+419 && shown == "1234.568" &&
                 overflow == "Floating point overflow"
             ? 0
             : 1;
}
