#include "platform/codepage.h"

namespace vetsi::platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes the UTF-8 bytes of `c` to `out`; returns their number (at most 4).
size_t WriteUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The code point that starts at text[i], with `i` moved past it. A lone
// surrogate, which UTF-8 cannot carry, reads as the default character.
char32_t TakeCodePoint(std::u16string_view text, size_t& i) {
  const char32_t c = text[i++];
  if (IsHighSurrogate(c) && i < text.size() && IsLowSurrogate(text[i])) {
    return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  return IsHighSurrogate(c) || IsLowSurrogate(c) ? kReplacement : c;
}

// The length of the well-formed sequence at `bytes` and its code point, or 0
// when the lead byte starts none (overlong forms and surrogates included).
size_t DecodeSequence(const uint8_t* bytes, size_t count, char32_t& c) {
  const uint8_t lead = bytes[0];
  size_t length;
  char32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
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
  std::string out(text.size() * kMaxBytesPerUnit, '\0');
  out.resize(EncodeAnsi(text, out.data()));
  return out;
}

size_t EncodeAnsi(std::u16string_view text, char* out) {
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    // ASCII, which every text of the program's own is, is its own byte: no
    // surrogate to pair and no sequence to build.
    if (text[i] < 0x80) {
      out[count++] = static_cast<char>(text[i++]);
      continue;
    }
    count += WriteUtf8(TakeCodePoint(text, i), out + count);
  }
  return count;
}

// UTF-8 is the OEM code page as well.
size_t EncodeOem(std::u16string_view text, char* out) { return EncodeAnsi(text, out); }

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
      ++i;
    } else if (c < 0x10000) {
      out[written++] = static_cast<char16_t>(c);
      i += length;
    } else {
      c -= 0x10000;
      out[written++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
      i += length;
    }
  }
  return written;
}

}  // namespace vetsi::platform
