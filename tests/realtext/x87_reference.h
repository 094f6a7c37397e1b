// A second rendering of the real-number conversions, step for step, on the
// processor's own 80-bit unit through `long double`. Tests only: it exists to
// check the software arithmetic against the hardware, and to produce reference
// vectors. Usable only where long double is the x87 extended format with the
// unit in 64-bit precision and round-to-nearest (x86 and x86-64 Linux).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace vetsi::x87 {

inline bool Available() { return LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384; }

// The ten bytes of a long double as sign-and-exponent word and significand.
struct Bits {
  uint16_t signExponent;
  uint64_t significand;
  bool operator==(const Bits&) const = default;
};

inline Bits BitsOf(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof x);
  Bits b{};
  std::memcpy(&b.significand, bytes, 8);
  std::memcpy(&b.signExponent, bytes + 8, 2);
  return b;
}

inline long double FromBits(Bits b) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &b.significand, 8);
  std::memcpy(bytes + 8, &b.signExponent, 2);
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

// 10^k rounded to long double by the C library's correctly rounded reader, an
// independent source for the three tables.
inline long double PowerOfTen(int k) {
  static const auto* table = [] {
    auto* t = new long double[4609];
    for (int i = 0; i <= 4608; ++i)
      t[i] = std::strtold(("1e" + std::to_string(i)).c_str(), nullptr);
    return t;
  }();
  return table[k];
}

// The scaling by powers of ten; sets `overflow` (and stops) when a product
// leaves the extended range, where the software raises EOverflow.
inline long double Scale(long double v, int32_t d, bool& overflow) {
  overflow = false;
  if (d == 0) return v;
  if (d >= 5120) return v == 0 ? v : std::copysign(INFINITY, v);
  if (d <= -5120) return std::copysign(0.0L, v);
  const int m = d < 0 ? -d : d;
  const long double factors[3] = {PowerOfTen(m % 32), PowerOfTen((m / 32) % 16 * 32),
                                  PowerOfTen(m / 512 * 512)};
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && factors[i] == 1) continue;
    v = d < 0 ? v / factors[i] : v * factors[i];
    if (std::isinf(v)) {
      overflow = true;
      return v;
    }
  }
  return v;
}

struct Parsed {
  long double value = 0;
  int position = 0;
  bool overflow = false;  // the scaling left the extended range
};

// The text conversion, on UTF-16 units.
inline Parsed Parse(std::u16string_view t) {
  Parsed r;
  size_t i = 0;
  long double v = 0;
  const auto digit = [&](size_t j) { return j < t.size() && t[j] >= u'0' && t[j] <= u'9'; };
  const auto reject = [&](size_t j) {
    r.value = v;
    r.position = static_cast<int>(j) + 1;
    return r;
  };
  if (t.empty()) return reject(0);
  while (i < t.size() && t[i] == u' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  if (i == t.size()) return reject(i);
  long long f = 0;
  for (; digit(i); ++i) {
    v = v * 10;
    v = v + (t[i] - u'0');
  }
  if (i < t.size() && t[i] == u'.') {
    for (++i; digit(i); ++i, ++f) {
      v = v * 10;
      v = v + (t[i] - u'0');
    }
  }
  long long exponent = 0;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    bool minus = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) minus = t[i++] == u'-';
    if (!digit(i)) return reject(i);
    for (; digit(i); ++i) {
      if (exponent < 1000000) exponent = exponent * 10 + (t[i] - u'0');
    }
    if (minus) exponent = -exponent;
  }
  if (i != t.size()) return reject(i);
  long long d = exponent - f;
  if (d > 100000) d = 100000;
  if (d < -100000) d = -100000;
  v = Scale(v, static_cast<int32_t>(d), r.overflow);
  r.value = negative ? -v : v;
  return r;
}

// The store into a double; `overflow` where the software raises EOverflow.
inline double ToDouble(long double v, bool& overflow) {
  const long double limit = std::ldexp(1.0L, 1024) - std::ldexp(1.0L, 970);
  overflow = std::isfinite(v) && std::fabs(v) >= limit;
  return static_cast<double>(v);
}

struct Scaled {
  int32_t exponent = 0;
  long double value = 0;
};

inline Scaled ScaleToDecimal(long double a) {
  Scaled s{0, a};
  bool overflow;
  while (s.value != 0) {
    const int32_t e = (BitsOf(s.value).signExponent & 0x7FFF) - 16383;
    const int32_t k = (e * 19728) >> 16;
    if (k == 0) break;
    s.exponent += k;
    s.value = Scale(s.value, -k, overflow);
  }
  return s;
}

// The digit string: 18 digits, with a "1" in front when v * 10^17 rounds to
// 10^18 or more.
inline std::string Digits(long double v) {
  const long double product = v * 1e17L;
  const auto m = static_cast<unsigned long long>(std::nearbyint(product));
  char text[24];
  if (m >= 1000000000000000000ull) {
    std::snprintf(text, sizeof text, "1%018llu", m - 1000000000000000000ull);
  } else {
    std::snprintf(text, sizeof text, "%018llu", m);
  }
  return text;
}

// Half-up rounding of a digit string to k digits; a carry out of the first
// digit puts a "1" in front (k + 1 digits then) and sets `carried`.
inline std::string RoundTo(std::string s, size_t k, bool& carried) {
  carried = false;
  if (k >= s.size()) return s + std::string(k - s.size(), '0');
  const bool up = s[k] >= '5';
  s.resize(k);
  if (up) {
    size_t j = k;
    while (j > 0 && s[j - 1] == '9') s[--j] = '0';
    if (j == 0) {
      s.insert(s.begin(), '1');
      carried = true;
    } else {
      ++s[j - 1];
    }
  }
  return s;
}

inline std::string PadLeft(std::string t, long long width) {
  if (width > static_cast<long long>(t.size()))
    t.insert(0, static_cast<size_t>(width) - t.size(), ' ');
  return t;
}

inline std::string Format(int32_t width, int32_t decimals, long double x) {
  const long long w = width > 255 ? 255 : width;
  const bool negative = std::signbit(x);
  if (std::isnan(x)) return PadLeft("Nan", w);
  if (std::isinf(x)) return PadLeft(negative ? "-Inf" : "+Inf", w);
  const long double a = std::fabs(x);
  Scaled s;
  bool scientific = decimals < 0;
  if (!scientific) {
    if (decimals > 216) decimals = 216;
    if (a >= 10)
      s = ScaleToDecimal(a);
    else
      s = {0, a};
    scientific = s.exponent > 35;
  } else {
    s = ScaleToDecimal(a);
  }
  std::string digits = Digits(s.value);
  const bool lead = digits.size() == 19;
  bool carried;
  if (scientific) {
    const long long nd = w - 8 < 2 ? 2 : w - 8 > 18 ? 18 : w - 8;
    long long x10 = s.exponent + (lead ? 1 : 0);
    std::string shown = RoundTo(digits, static_cast<size_t>(nd), carried);
    if (carried) {
      ++x10;
      shown.pop_back();
    }
    std::string exponent = std::to_string(std::llabs(x10));
    exponent.insert(0, exponent.size() < 4 ? 4 - exponent.size() : 0, '0');
    std::string t = std::string(negative ? "-" : " ") + shown[0] + "." + shown.substr(1) + "E" +
                    (x10 < 0 ? "-" : "+") + exponent;
    return PadLeft(t, w);
  }
  size_t integerDigits = static_cast<size_t>(s.exponent + 1 + (lead ? 1 : 0));
  std::string shown = RoundTo(digits, integerDigits + static_cast<size_t>(decimals), carried);
  if (carried) ++integerDigits;
  std::string t = negative ? "-" : "";
  t.append(shown, 0, integerDigits);
  if (decimals > 0) {
    t += '.';
    t.append(shown, integerDigits);
  }
  return PadLeft(t, w);
}

}  // namespace vetsi::x87
