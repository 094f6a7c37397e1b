// The system's code pages on Windows: the console streams write in the ANSI
// code page, the last resort in the OEM code page, and the two differ for a
// letter outside ASCII. The expected bytes are those of the code pages of an
// English system (Wine's default); elsewhere only ASCII is checked.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/codepage.h"

namespace vetsi::platform {
namespace {

bool EnglishCodePages() { return GetACP() == 1252 && GetOEMCP() == 437; }

std::string Ansi(std::u16string_view text) { return EncodeAnsi(text); }

std::string Oem(std::u16string_view text) {
  std::string bytes(text.size() * kMaxBytesPerUnit, '\0');
  bytes.resize(EncodeOem(text, bytes.data()));
  return bytes;
}

std::u16string Decode(const std::string& bytes) {
  std::u16string text(bytes.size(), u'\0');
  text.resize(
      DecodeAnsi(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text.data()));
  return text;
}

TEST(WindowsCodepage, AsciiIsItsOwnBytesInBoth) {
  const std::u16string text = u"Zadej 2 cisla: 1e400\r\n";
  const std::string bytes = "Zadej 2 cisla: 1e400\r\n";
  EXPECT_EQ(Ansi(text), bytes);
  EXPECT_EQ(Oem(text), bytes);
  EXPECT_EQ(Decode(bytes), text);
  EXPECT_EQ(Ansi(u""), "");
}

TEST(WindowsCodepage, AnsiAndOemDifferOutsideAscii) {
  if (!EnglishCodePages()) GTEST_SKIP() << "code pages " << GetACP() << " and " << GetOEMCP();
  struct Case {
    std::u16string text;
    std::string ansi, oem;
  };
  const Case cases[] = {
      {u"v\u00e9tsi.exe", "v\xE9tsi.exe", "v\x82tsi.exe"},
      // A letter neither code page has becomes its default character.
      {u"\u0416", "?", "?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ansi(c.text), c.ansi);
    EXPECT_EQ(Oem(c.text), c.oem);
  }
  EXPECT_EQ(Decode("v\xE9tsi"), u"v\u00e9tsi");
}

}  // namespace
}  // namespace vetsi::platform
