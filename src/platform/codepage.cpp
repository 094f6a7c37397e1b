/*
 * Converts between UTF-16 text and UTF-8 bytes. EncodeAnsi joins surrogate pairs into code points,
 * turns lone surrogates into U+FFFD and appends each point's UTF-8 bytes to a growing string.
 * DecodeAnsi copies ASCII bytes directly, validates other sequences through DecodeSequence, and
 * writes one unit, a surrogate pair or U+FFFD for each.
 */
#include "platform/codepage.h"

namespace vetsi::platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of the well-formed sequence at `bytes` and its code point, or 0
// when the lead byte starts none (overlong forms and surrogates included).
size_t DecodeSequence(const uint8_t* bytes, size_t count, char32_t& c) {
  const uint8_t lead = bytes[0];
  size_t length;
  char32_t min;
  // Leads 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only points past
  // 0x10FFFF, so they fall to the rejecting branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the buffer is rejected like a malformed one.
  if (count < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (bytes[i] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string EncodeAnsi(std::u16string_view text) {
  std::string out;
  // Only a first guess: a unit may need up to three bytes, so the string can still grow.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Example: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      c = kReplacement;
    }
    AppendUtf8(c, out);
  }
  return out;
}

size_t DecodeAnsi(const uint8_t* bytes, size_t count, char16_t* out) {
  size_t written = 0;
  size_t i = 0;
  while (i < count) {
    if (bytes[i] < 0x80) {
      out[written++] = bytes[i++];
      continue;
    }
    char32_t c;
    const size_t length = DecodeSequence(bytes + i, count - i, c);
    if (length == 0) {
      out[written++] = kReplacement;
      // Moving on by one byte means each continuation byte after a bad lead becomes its own
      // U+FFFD.
      ++i;
    } else if (c < 0x10000) {
      out[written++] = static_cast<char16_t>(c);
      i += length;
    } else {
      // Example: 0x1F600 becomes 0xF600, written as 0xD83D and 0xDE00.
      c -= 0x10000;
      out[written++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
      i += length;
    }
  }
  return written;
}

}  // namespace vetsi::platform
