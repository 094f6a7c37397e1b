// The conformance vectors: which texts are read and which values are written,
// and, where the x87 unit is at hand, what the same conversion steps give on
// it. The vectors file holds those answers so that machines without the unit
// (other CPUs, other compilers) are held to exactly the same bytes.
//
// Line formats (fields separated by one blank; texts hold no blank or quote):
//   P <text> <position> <extended> <double>
//   F <width> <decimals> <extended> "<text>"
//   S <extended> <float>
// <extended> is the sign-and-exponent word and the significand in hex
// ("3FFF:8000000000000000") or "overflow" when the reading faults; <double> is
// the bits of the store into a double, or "overflow" when that store faults;
// <float> those of the store into a float, or "overflow".
//
// The cases come from a fixed-seed generator whose every step is plain integer
// arithmetic on mt19937_64's output (fixed by the standard), so they are the
// same everywhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace vetsi::conformance {

constexpr uint64_t kSeed = 0x5EED'C0DE'2026;
constexpr int kParseCases = 3000;
constexpr int kFormatCases = 3000;

class Draw {
 public:
  explicit Draw(uint64_t seed) : rng_(seed) {}
  uint64_t Bits() { return rng_(); }
  // 0 .. n-1
  uint64_t Below(uint64_t n) { return rng_() % n; }
  int64_t Between(int64_t low, int64_t high) {
    return low + static_cast<int64_t>(Below(static_cast<uint64_t>(high - low + 1)));
  }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }

 private:
  std::mt19937_64 rng_;
};

// Tokens as a reader meets them: mostly numbers of every size and exponent,
// the borders of the double and extended ranges, some near-misses of the
// syntax. At most 64 characters.
inline std::vector<std::string> ParseTexts() {
  Draw draw(kSeed);
  std::vector<std::string> texts;
  while (texts.size() < kParseCases) {
    std::string t;
    const uint64_t sign = draw.Below(8);
    if (sign == 0) t += '-';
    if (sign == 1) t += '+';
    const int64_t digits = draw.Below(4) == 0 ? draw.Between(0, 45) : draw.Between(1, 20);
    const int64_t point = draw.Below(3) == 0 ? -1 : draw.Between(0, digits);
    for (int64_t i = 0; i < digits; ++i) {
      if (i == point) t += '.';
      t += static_cast<char>('0' + draw.Below(10));
    }
    if (point == digits) t += '.';
    if (draw.Below(3) != 0) {
      static const int64_t kCentres[] = {0,    0,    0,    20,    300,  -300,  308,
                                         -308, -320, 4930, -4930, 4950, -4950, 5119};
      const int64_t exponent = draw.Pick(kCentres) + draw.Between(-30, 30);
      t += draw.Below(2) ? 'e' : 'E';
      if (exponent < 0) {
        t += '-';
      } else if (draw.Below(3) == 0) {
        t += '+';
      }
      t += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    if (draw.Below(25) == 0) {  // a near-miss: one character that breaks the syntax
      static const char kBad[] = {'.', 'e', '-', '+', ',', 'x', '_', '1'};
      t.insert(static_cast<size_t>(draw.Below(t.size() + 1)), 1, draw.Pick(kBad));
    }
    if (!t.empty() && t.size() <= 64) texts.push_back(t);
  }
  return texts;
}

struct Extended80 {
  uint16_t signExponent;
  uint64_t significand;
};

struct FormatCase {
  int32_t width;
  int32_t decimals;
  uint16_t signExponent;
  uint64_t significand;
};

// Doubles of every exponent and of few digits, widened as the program widens
// them, plus extended values beyond the double range; the widths and counts of
// decimals around every switch of the layout.
inline std::vector<FormatCase> FormatCases() {
  Draw draw(kSeed + 1);
  static const int32_t kWidths[] = {-3, 0,  1,  8,  8,  8,  9,   10,  11, 12,
                                    15, 20, 26, 27, 30, 40, 254, 255, 300};
  static const int32_t kDecimals[] = {-1, -1, -7, 0,  1,  2,  3,  3,   3,   4,  5,
                                      10, 16, 17, 18, 19, 20, 40, 216, 217, 300};
  std::vector<FormatCase> cases;
  while (cases.size() < kFormatCases) {
    FormatCase c{draw.Pick(kWidths), draw.Pick(kDecimals), 0, 0};
    const uint64_t kind = draw.Below(8);
    if (kind < 6) {
      // A double: random bits, or a random exponent near 1 with few mantissa
      // bits (values with short decimal expansions and ties).
      uint64_t bits = draw.Bits();
      if (kind >= 3) {
        const uint64_t exponent = static_cast<uint64_t>(1023 + draw.Between(-70, 140));
        bits = (bits & 0x8000000000000000u) | exponent << 52 | (bits & 0xFFFFF00000000u);
      }
      const uint64_t exponent = bits >> 52 & 0x7FF;
      const uint64_t fraction = bits & 0xFFFFFFFFFFFFFu;
      if (exponent == 0x7FF && fraction != 0) bits |= 0x8000000000000u;  // a quiet NaN
      // The exact widening of the double into the extended format.
      uint16_t se = static_cast<uint16_t>(bits >> 63 << 15);
      uint64_t sig = 0;
      if (exponent == 0x7FF) {
        se |= 0x7FFF;
        sig = 0x8000000000000000u | fraction << 11;
      } else if (exponent != 0) {
        se |= static_cast<uint16_t>(exponent - 1023 + 16383);
        sig = 0x8000000000000000u | fraction << 11;
      } else if (fraction != 0) {
        int shift = 0;
        while ((fraction << (11 + shift) & 0x8000000000000000u) == 0) ++shift;
        se |= static_cast<uint16_t>(16383 - 1022 - shift);
        sig = fraction << (11 + shift);
      }
      c.signExponent = se;
      c.significand = sig;
    } else {
      // An extended value of any normal exponent.
      c.signExponent = static_cast<uint16_t>((draw.Bits() & 0x8000) |
                                             static_cast<uint64_t>(draw.Between(1, 0x7FFE)));
      c.significand = draw.Bits() | 0x8000000000000000u;
    }
    cases.push_back(c);
  }
  return cases;
}

constexpr int kSingleStoreCases = 1000;

// Extended values for the store into a float: around its subnormal grid, its
// largest values and the bound where the store overflows, and anywhere in its
// range, with significands that put the dropped bits at and around one half.
inline std::vector<Extended80> SingleStoreCases() {
  Draw draw(kSeed + 2);
  std::vector<Extended80> cases;
  while (cases.size() < kSingleStoreCases) {
    int64_t exponent;
    switch (draw.Below(4)) {
      case 0:
        exponent = 16383 - 126 - 24 + draw.Between(-3, 26);
        break;  // subnormal floats
      case 1:
        exponent = 16383 + 127 + draw.Between(-2, 1);
        break;  // the top binade
      default:
        exponent = 16383 + draw.Between(-126, 127);
        break;
    }
    uint64_t significand = draw.Bits() | 0x8000000000000000u;
    // One in three: the bits a float drops, or those below its subnormal
    // position, at one half exactly or one unit on either side of it.
    if (draw.Below(3) == 0) {
      significand = (significand & ~uint64_t{0xFFFFFFFFFF}) | 0x8000000000u;
      significand += static_cast<uint64_t>(draw.Between(-1, 1));
    }
    const uint16_t sign = static_cast<uint16_t>(draw.Below(2) << 15);
    cases.push_back({static_cast<uint16_t>(sign | exponent), significand});
  }
  return cases;
}

inline std::string Hex(uint16_t signExponent, uint64_t significand) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", signExponent,
                static_cast<unsigned long long>(significand));
  return text;
}

inline std::string HexDouble(uint64_t bits) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
  return text;
}

}  // namespace vetsi::conformance
