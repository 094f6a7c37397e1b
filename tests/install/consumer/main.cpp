// Reads a number and writes one through the library, and shows the overflow
// the library raises; exits 0 only when every result is the expected one.
// Built in each C++ standard a user may choose (C++17 and later).
#include <vetsi/realtext.h>
#include <vetsi/version.h>

#include <cstdio>
#include <exception>
#include <string>
#include <type_traits>

static_assert(VETSI_VERSION ==
              VETSI_VERSION_MAJOR * 10000 + VETSI_VERSION_MINOR * 100 + VETSI_VERSION_PATCH);

// The message of an error: what() where the error is a std::exception.
std::string Message(const std::exception& error) { return error.what(); }
template <class Error>
std::string Message(const Error&) {
  return "EOverflow";
}

// The library's overflow, caught as the std::exception it derives from; an
// error class that does not is caught by its own name.
using Overflow = std::conditional_t<std::is_base_of_v<std::exception, vetsi::EOverflow>,
                                    std::exception, vetsi::EOverflow>;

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
  const vetsi::ParsedDouble parsed = vetsi::ParseRealTextToDouble("2e126");
  const std::string text = vetsi::FormatReal(8, 3, 1234.5678);
  std::string overflow;
  try {
    vetsi::ParseRealText(u"1e5000");
  } catch (const Overflow& error) {
    overflow = Message(error);
  }
  std::printf("vetsi %s, C++ %ld: %a %s, 1e5000: %s\n", version.c_str(), __cplusplus, parsed.value,
              text.c_str(), overflow.c_str());
  // 2e126 is the double above the nearest one: the extended value is a tie.
  return parsed.position == 0 && parsed.value == 0x1.7a2ecc414a04p+419 && text == "1234.568" &&
                 !overflow.empty()
             ? 0
             : 1;
}
