#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace vetsi::platform {
namespace {

std::u16string Decode(const std::string& bytes) {
  std::u16string text(bytes.size(), u'\0');
  text.resize(
      DecodeAnsi(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text.data()));
  return text;
}

TEST(Codepage, DecodesWellFormedUtf8AndReplacesTheRest) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"5.e-3", u"5.e-3"},
      {"\xC3\xA9", u"\u00e9"},
      {"\xEF\xBC\x91", u"\uFF11"},  // the full-width digit one
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      // Overlong forms of "/" and "1", a surrogate, a cut sequence, a stray
      // continuation byte: none may turn into the ASCII character it hides.
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xE0\x80\xB1", u"\uFFFD\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"5\xE2\x82", u"5\uFFFD\uFFFD"},
      {"\x80"
       "1",
       u"\uFFFD1"},
      {"5\xA0", u"5\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.text) << c.bytes;
}

// Every byte of 128 or more stays outside ASCII, whatever stands around it: the
// ASCII units of a decoding are exactly the ASCII bytes, in order.
TEST(Codepage, NoHighByteEverDecodesToAscii) {
  const uint8_t samples[] = {0x00, 0x31, 0x7F, 0x80, 0xA0, 0xBF, 0xC0, 0xC2,
                             0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned b = 0; b < 256; ++b) {
      for (const uint8_t c : samples) {
        for (const uint8_t d : {uint8_t{0x31}, uint8_t{0x80}, uint8_t{0xBF}}) {
          const std::string bytes{char(a), char(b), char(c), char(d)};
          std::string ascii, asciiOfText;
          for (char byte : bytes) {
            if (static_cast<uint8_t>(byte) < 0x80) ascii += byte;
          }
          for (char16_t unit : Decode(bytes)) {
            if (unit < 0x80) asciiOfText += static_cast<char>(unit);
          }
          ASSERT_EQ(asciiOfText, ascii) << a << " " << b << " " << int{c} << " " << int{d};
        }
      }
    }
  }
}

TEST(Codepage, EncodesUtf16WithTheDefaultCharacterForLoneSurrogates) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"Zadej 2 cisla: ", "Zadej 2 cisla: "},
      {u"\u00e9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80"},
      // Each side of ASCII's last unit, and ASCII again after a sequence.
      {u"\u007f\u0080x\u00e9y", "\x7F\xC2\x80x\xC3\xA9y"},
      {{u'a', char16_t(0xDC00), char16_t(0xD800)}, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      // The most bytes a unit can take, in the buffer that holds exactly that.
      {u"\u20ac\uFFFF\u0800", "\xE2\x82\xAC\xEF\xBF\xBF\xE0\xA0\x80"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeAnsi(c.text), c.bytes);
    std::string buffer(kMaxBytesPerUnit * c.text.size(), '\0');
    buffer.resize(EncodeAnsi(c.text, buffer.data()));
    EXPECT_EQ(buffer, c.bytes);
  }
}

}  // namespace
}  // namespace vetsi::platform
