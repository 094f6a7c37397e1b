// The conformance vectors as the x87 unit gives them, through the long double
// rendering of the conversion steps. Only meaningful where long double is the
// x87 extended format; the generator and the check against the committed file
// run only there.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "conformance/conformance_cases.h"
#include "realtext/x87_reference.h"

namespace vetsi::conformance {

inline constexpr bool kHaveX87 =
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
    true;
#else
    false;
#endif

// The whole vectors file.
inline std::string ReferenceVectors() {
  std::string out;
  for (const std::string& text : ParseTexts()) {
    const x87::Parsed p = x87::Parse(std::u16string(text.begin(), text.end()));
    out += "P " + text + " " + std::to_string(p.position) + " ";
    if (p.overflow) {
      out += "overflow overflow\n";
      continue;
    }
    const x87::Bits bits = x87::BitsOf(p.value);
    out += Hex(bits.signExponent, bits.significand) + " ";
    bool overflow = false;
    const double stored = x87::ToDouble(p.value, overflow);
    uint64_t storedBits;
    std::memcpy(&storedBits, &stored, sizeof stored);
    out += (overflow ? std::string("overflow") : HexDouble(storedBits)) + "\n";
  }
  for (const FormatCase& c : FormatCases()) {
    const long double x = x87::FromBits({c.signExponent, c.significand});
    out += "F " + std::to_string(c.width) + " " + std::to_string(c.decimals) + " " +
           Hex(c.signExponent, c.significand) + " \"" + x87::Format(c.width, c.decimals, x) +
           "\"\n";
  }
  for (const Extended80& c : SingleStoreCases()) {
    const long double x = x87::FromBits({c.signExponent, c.significand});
    // A finite value stored as an infinity is the store's overflow.
    volatile float stored = static_cast<float>(x);
    uint32_t bits;
    std::memcpy(&bits, const_cast<float*>(&stored), sizeof bits);
    char single[16];
    std::snprintf(single, sizeof single, "%08X", static_cast<unsigned>(bits));
    out += "S " + Hex(c.signExponent, c.significand) + " " +
           (std::isinf(stored) ? std::string("overflow") : std::string(single)) + "\n";
  }
  return out;
}

}  // namespace vetsi::conformance
