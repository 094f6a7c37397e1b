// FormatReal on arbitrary widths, counts of decimals and values.
//
// Checked for every call: nothing is raised but the unit's fault on an
// unnormal or pseudo-zero; to_chars refuses every encoding the unit does not
// compute with, writing nothing, and otherwise writes the same text; the text
// has the shape of its
// notation (special text, fixed with exactly the shown decimals, or scientific
// with width - 8 digits kept within 2 to 18 and a four-digit exponent), the
// sign shows the value's sign bit, the length is the larger of the field and
// what the text needs (never above 255); the buffer and string overloads and
// the double overload agree; and on an x87 machine the text is the one the same
// steps give on the unit.
//
// Input: width and decimals as two signed 16-bit numbers (little-endian), one
// byte choosing the value's kind, then the value: a double (8 bytes), or any
// of the 2^80 extended encodings (10 bytes), the unnormals, pseudo-zeros,
// pseudo-denormals, pseudo-infinities and pseudo-NaNs among them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vetsi/realtext.h"

#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64
#define VETSI_HAVE_X87 1
#include "realtext/x87_reference.h"
#endif

namespace {

using vetsi::Extended;

struct Call {
  int32_t width = 0;
  int32_t decimals = 0;
  Extended value;
  bool fromDouble = false;
  double asDouble = 0;
};

Call Decode(const uint8_t* data, size_t size) {
  uint8_t b[23] = {};
  std::memcpy(b, data, size < sizeof b ? size : sizeof b);
  Call c;
  c.width = static_cast<int16_t>(b[0] | b[1] << 8);
  c.decimals = static_cast<int16_t>(b[2] | b[3] << 8);
  uint64_t low = 0;
  for (int i = 7; i >= 0; --i) low = low << 8 | b[5 + i];
  if (b[4] % 2 == 0) {
    c.fromDouble = true;
    std::memcpy(&c.asDouble, &low, sizeof low);
    c.value = Extended::FromDouble(c.asDouble);
  } else {
    c.value = Extended::FromBits(static_cast<uint16_t>(b[13] | b[14] << 8), low);
  }
  return c;
}

[[noreturn]] void Fail(const char* what, const Call& c, const std::string& text) {
  std::fprintf(stderr, "%s: width %d, decimals %d, value %04X:%016llX, text \"%s\"\n", what,
               static_cast<int>(c.width), static_cast<int>(c.decimals), c.value.SignExponent(),
               static_cast<unsigned long long>(c.value.Significand()), text.c_str());
  std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads `count` digits at `i` (all of them if count < 0); false if fewer.
bool Digits(const std::string& t, size_t& i, long count) {
  const size_t start = i;
  while (i < t.size() && IsDigit(t[i]) && (count < 0 || static_cast<long>(i - start) < count)) ++i;
  return count < 0 ? i > start : static_cast<long>(i - start) == count;
}

// The shape of the text, from the rules of the notations; returns what is wrong.
const char* ShapeError(const Call& c, const std::string& t) {
  const long field = c.width > 255 ? 255 : c.width;
  size_t i = t.find_first_not_of(' ');
  if (i == std::string::npos) return "only blanks";
  // The field, or what the text needs when that is more.
  const auto length = [&](long need) {
    return static_cast<long>(t.size()) == (field > need ? field : need);
  };
  if (t.size() > 255) return "longer than 255";
  const bool negative = c.value.SignBit();
  if (c.value.BiasedExponent() == 0x7FFF) {
    const char* special = c.value.IsInfinity() ? (negative ? "-Inf" : "+Inf") : "Nan";
    if (!length(static_cast<long>(std::strlen(special)))) return "length";
    return t.compare(i, std::string::npos, special) == 0 ? nullptr : "special text";
  }
  // 2^120 and above are written in scientific notation even with decimals.
  const bool scientific = c.decimals < 0 || (c.value.BiasedExponent() >= 16383 + 120);
  if (scientific) {
    const long nd = field - 8 < 2 ? 2 : field - 8 > 18 ? 18 : field - 8;
    // The sign position is part of the text; a blank there is not padding.
    if (!negative) {
      if (i == 0) return "no sign position";
      --i;
    }
    if (!length(nd + 8)) return "length";
    if (t[i] != (negative ? '-' : ' ')) return "sign";
    ++i;
    if (!Digits(t, i, 1) || t[i++] != '.' || !Digits(t, i, nd - 1)) return "digits";
    if (t[i++] != 'E' || (t[i] != '+' && t[i] != '-')) return "exponent letter or sign";
    ++i;
    if (!Digits(t, i, 4) || i != t.size()) return "exponent digits";
    if (!c.value.IsZero() && t[negative ? t.find('-') + 1 : t.find_first_not_of(' ')] == '0' &&
        c.value.BiasedExponent() != 0) {
      return "a leading zero digit";
    }
    return nullptr;
  }
  const long decimals = c.decimals > 216 ? 216 : c.decimals;
  if (negative != (t[i] == '-')) return "sign";
  if (negative) ++i;
  const size_t intStart = i;
  if (!Digits(t, i, -1)) return "integer digits";
  if (i - intStart > 1 && t[intStart] == '0') return "a leading zero";
  if (i - intStart > 38) return "too many integer digits";
  if (decimals > 0) {
    if (i >= t.size() || t[i++] != '.' || !Digits(t, i, decimals)) return "decimals";
  }
  if (i != t.size()) return "trailing characters";
  return length(static_cast<long>(t.size() - t.find_first_not_of(' '))) ? nullptr : "length";
}

// to_chars with room for the longest text: refused for an unsupported
// encoding, with nothing written; otherwise the text given.
void CheckToChars(const Call& c, const std::string& text) {
  char buffer[vetsi::FormatRealMaxLength];
  std::memset(buffer, '#', sizeof buffer);
  const std::to_chars_result r =
      vetsi::to_chars(buffer, buffer + sizeof buffer, c.value, c.width, c.decimals);
  if (c.value.IsUnsupported()) {
    if (r.ec != std::errc::invalid_argument || r.ptr != buffer + sizeof buffer ||
        std::string(buffer, sizeof buffer) != std::string(sizeof buffer, '#')) {
      Fail("to_chars did not refuse an unsupported encoding", c, text);
    }
    return;
  }
  if (r.ec != std::errc() || std::string(buffer, r.ptr) != text) {
    Fail("to_chars differs", c, text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Call c = Decode(data, size);
  // An unnormal or pseudo-zero: the unit's first step on it faults.
  if (c.value.IsUnsupported() && c.value.BiasedExponent() != 0x7FFF) {
    try {
      (void)vetsi::FormatReal(c.width, c.decimals, c.value);
      Fail("no fault on an unnormal", c, "");
    } catch (const vetsi::EInvalidOp&) {
    }
    CheckToChars(c, "");
    return 0;
  }
  const std::string text = vetsi::FormatReal(c.width, c.decimals, c.value);
  CheckToChars(c, text);
  if (const char* error = ShapeError(c, text)) Fail(error, c, text);

  char buffer[vetsi::FormatRealMaxLength];
  const int length = vetsi::FormatReal(c.width, c.decimals, c.value, buffer);
  if (std::string(buffer, static_cast<size_t>(length)) != text)
    Fail("the buffer overload differs", c, text);
  if (c.fromDouble && vetsi::FormatReal(c.width, c.decimals, c.asDouble) != text) {
    Fail("the double overload differs", c, text);
  }

#ifdef VETSI_HAVE_X87
  const long double x = vetsi::x87::FromBits({c.value.SignExponent(), c.value.Significand()});
  const std::string unit = vetsi::x87::Format(c.width, c.decimals, x);
  if (unit != text) {
    std::fprintf(stderr, "the x87 unit writes \"%s\"\n", unit.c_str());
    Fail("the text differs from the x87 unit's", c, text);
  }
#endif
  return 0;
}
