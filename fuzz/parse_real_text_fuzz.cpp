// ParseRealText on arbitrary UTF-16 text of up to 64 units (the longest token).
//
// Checked for every text:
// - the position lies in 0 .. length + 1;
// - a rejected text raises nothing, and its value is the whole number made of
//   the mantissa digits met before the position (the same text without the
//   rest parses to that value);
// - the byte overload agrees with the UTF-16 one wherever the text is bytes;
// - an accepted text that fits a double, written back with 18 significant
//   digits and read again, lands on the same double;
// - on an x87 machine, the value, position and overflow agree with the same
//   steps done on the unit.
//
// Input: the first byte chooses the encoding. Even: every further byte is one
// unit, and the bytes F0 to FF stand for units outside ASCII whose low byte is
// a character of the syntax (or a digit of another script), so that a parser
// looking at the low byte only is caught. Odd: further bytes are UTF-16LE.

#include <cmath>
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

constexpr size_t kMaxUnits = 64;

const char16_t kTrickyUnits[16] = {
    u'\uFF11', u'\uFF10', u'\u0660', u'\u0665',             // digits of other scripts
    u'\u0135', u'\u0130', u'\u0139',                        // low byte '5', '0', '9'
    u'\u012E', u'\u0165', u'\u0145', u'\u012D', u'\u012B',  // low byte '.', 'e', 'E', '-', '+'
    u'\u00A0', u'\u2212', u'\uFF0E', u'\u0120',  // no-break space, minus, full-width dot, low byte
                                                 // ' '
};

std::u16string Decode(const uint8_t* data, size_t size) {
  std::u16string text;
  if (size == 0) return text;
  if (data[0] % 2 == 0) {
    for (size_t i = 1; i < size && text.size() < kMaxUnits; ++i) {
      text += data[i] >= 0xF0 ? kTrickyUnits[data[i] - 0xF0] : static_cast<char16_t>(data[i]);
    }
  } else {
    for (size_t i = 1; i + 1 < size && text.size() < kMaxUnits; i += 2) {
      text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    }
  }
  return text;
}

[[noreturn]] void Fail(const char* what, const std::u16string& text) {
  std::fprintf(stderr, "%s; text (UTF-16 units):", what);
  for (char16_t unit : text) std::fprintf(stderr, " %04X", static_cast<unsigned>(unit));
  std::fprintf(stderr, "\n");
  std::abort();
}

bool SameBits(Extended a, Extended b) {
  return a.SignExponent() == b.SignExponent() && a.Significand() == b.Significand();
}

struct Outcome {
  vetsi::ParsedReal parsed;
  bool overflow = false;
};

template <typename Text>
Outcome Parse(Text text) {
  Outcome o;
  try {
    o.parsed = vetsi::ParseRealText(text);
  } catch (const vetsi::EOverflow&) {
    o.overflow = true;
  }
  return o;
}

// The mantissa digits before a rejection: the prefix up to the position is
// well formed, so every digit in it before an exponent letter is one.
std::u16string DigitsBefore(const std::u16string& text, int position) {
  std::u16string digits;
  for (size_t i = 0; i + 1 < static_cast<size_t>(position) && i < text.size(); ++i) {
    if (text[i] == u'e' || text[i] == u'E') break;
    if (text[i] >= u'0' && text[i] <= u'9') digits += text[i];
  }
  return digits;
}

void CheckRejected(const std::u16string& text, const Outcome& o) {
  if (o.overflow) Fail("a rejected text raised EOverflow", text);
  const std::u16string digits = DigitsBefore(text, o.parsed.position);
  const Extended expected =
      digits.empty() ? Extended() : Parse(std::u16string_view(digits)).parsed.value;
  if (!SameBits(o.parsed.value, expected)) Fail("a rejected text's value is not its digits", text);
}

// Written with 18 significant digits (width 26, scientific) and read back, a
// double comes home: the text is within 10^-18 of it relatively, far inside
// half a unit in the last place of a double.
void CheckRoundTrip(const std::u16string& text, Extended value) {
  double stored;
  try {
    stored = value.ToDouble();
  } catch (const vetsi::EOverflow&) {
    return;  // beyond the double range: the store faults, nothing to write
  }
  if (!std::isfinite(stored)) return;
  const std::string written = vetsi::FormatReal(26, -1, stored);
  const Outcome back = Parse(std::string_view(written));
  if (back.overflow || back.parsed.position != 0) Fail("a written number does not read back", text);
  double again = 0;
  try {
    again = back.parsed.value.ToDouble();
  } catch (const vetsi::EOverflow&) {
    Fail("a written number overflows when read back", text);
  }
  if (std::memcmp(&again, &stored, sizeof stored) != 0) {
    std::fprintf(stderr, "written as \"%s\"\n", written.c_str());
    Fail("a written number reads back as another double", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = Decode(data, size);
  const Outcome o = Parse(std::u16string_view(text));
  const int position = o.parsed.position;
  if (!o.overflow && (position < 0 || static_cast<size_t>(position) > text.size() + 1)) {
    Fail("position out of range", text);
  }

  bool bytes = true;
  for (char16_t unit : text) bytes = bytes && unit < 0x100;
  if (bytes) {
    const std::string narrow(text.begin(), text.end());
    const Outcome n = Parse(std::string_view(narrow));
    if (n.overflow != o.overflow || (!o.overflow && (n.parsed.position != position ||
                                                     !SameBits(n.parsed.value, o.parsed.value)))) {
      Fail("the byte and UTF-16 readings differ", text);
    }
  }

  if (!o.overflow && position != 0) CheckRejected(text, o);
  if (!o.overflow && position == 0) CheckRoundTrip(text, o.parsed.value);

#ifdef VETSI_HAVE_X87
  const vetsi::x87::Parsed unit = vetsi::x87::Parse(text);
  if (unit.overflow != o.overflow) Fail("overflow differs from the x87 unit", text);
  if (!o.overflow) {
    const vetsi::x87::Bits bits = vetsi::x87::BitsOf(unit.value);
    if (unit.position != position ||
        !SameBits(o.parsed.value, Extended::FromBits(bits.signExponent, bits.significand))) {
      Fail("value or position differs from the x87 unit", text);
    }
  }
#endif
  return 0;
}
