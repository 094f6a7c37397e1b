#include "last_resort_text.h"

#include <gtest/gtest.h>

#include <string>

#include "process/process.h"

namespace vetsi {
namespace {

TEST(RuntimeErrorText, NumberRightAlignedAndAddressInEightDigits) {
  struct Case {
    int32_t number;
    uintptr_t address;
    std::string expected;
  };
  const Case cases[] = {
      {217, 0x00A1B2C3, "Runtime error 217 at 00A1B2C3"},
      {5, 0x00012ABC, "Runtime error   5 at 00012ABC"},
      {0, 0x1234, "Runtime error   0 at 00001234"},
      // A longer number goes on leftwards over the template.
      {1234, 0xFFFFFFFF, "Runtime error1234 at FFFFFFFF"},
      {1234567, 0x1, "Runtime er1234567 at 00000001"},
      // An address wider than 32 bits shows its low 32 bits.
      {203, static_cast<uintptr_t>(0x5555DEADBEEFull & UINTPTR_MAX),
       "Runtime error 203 at DEADBEEF"},
  };
  for (const Case& c : cases) {
    char text[kRuntimeErrorTextLength];
    BuildRuntimeErrorText(c.number, c.address, text);
    EXPECT_EQ(std::string(text, kRuntimeErrorTextLength), c.expected) << c.number;
  }
}

std::string Utf8(std::string_view kind, std::u16string_view module, uintptr_t address,
                 std::string_view message) {
  LastResortText text;
  BuildLastResortText(kind, module, address, message, text);
  char bytes[kLastResortBytes];
  return std::string(bytes, EncodeOem(text, bytes));
}

TEST(LastResortText, KindModuleAddressMessageAndTheFullStop) {
  EXPECT_EQ(Utf8("EInOutError", u"vetsi", 0x1A2B, "Invalid numeric input"),
            "Exception EInOutError in module vetsi at 00001A2B.\r\nInvalid numeric input.\r\n");
  // A message that ends with "." gets no second one.
  EXPECT_EQ(Utf8("EAccessViolation", u"vetsi", 0x10, "Done."),
            "Exception EAccessViolation in module vetsi at 00000010.\r\nDone.\r\n");
  // An object outside Exception has no message: the second line is empty.
  EXPECT_EQ(Utf8("TObject", u"vetsi", 0, ""),
            "Exception TObject in module vetsi at 00000000.\r\n\r\n");
  // Text in the code page goes through unchanged; a broken sequence becomes
  // the default character. (UTF-8 is the code page of POSIX only.)
  if (VETSI_TEST_WINDOWS) return;
  EXPECT_EQ(
      Utf8("EOverflow", u"v\u00e9tsi", 1, "x\xE2\x82\xAC\xFF"),
      "Exception EOverflow in module v\xC3\xA9tsi at 00000001.\r\nx\xE2\x82\xAC\xEF\xBF\xBD.\r\n");
}

TEST(LastResortText, CutAt1024Units) {
  const std::string message(2000, 'm');
  LastResortText text;
  BuildLastResortText("EInOutError", u"vetsi", 0, message, text);
  ASSERT_EQ(text.length, kLastResortCapacity);
  const std::string head = "Exception EInOutError in module vetsi at 00000000.\r\n";
  EXPECT_EQ(text.units[head.size() - 1], u'\n');
  EXPECT_EQ(text.units[kLastResortCapacity - 1], u'm');  // no "." and no line end fit
  // A character of four bytes is two units; cut between them, the lone first
  // unit is written as the default character. (UTF-8 on POSIX only.)
  if (VETSI_TEST_WINDOWS) return;
  std::string emoji = std::string(1024 - head.size() - 1, 'm') + "\xF0\x9F\x98\x80";
  BuildLastResortText("EInOutError", u"vetsi", 0, emoji, text);
  char bytes[kLastResortBytes];
  const std::string encoded(bytes, EncodeOem(text, bytes));
  EXPECT_TRUE(encoded.ends_with("mm\xEF\xBF\xBD")) << encoded.substr(encoded.size() - 8);
}

TEST(ExitStatus, NeverZeroForAFailure) {
  // Windows keeps 32 bits of a status; POSIX keeps 8, so 256 would read as
  // success and 1117 as 93.
  const bool whole = VETSI_TEST_WINDOWS;
  struct Case {
    int32_t status;
    bool numbered;
    int32_t posix, windows;
  };
  const Case cases[] = {
      {0, false, 0, 0},      {1, false, 1, 1},        {217, true, 217, 217}, {255, true, 255, 255},
      {256, true, 255, 256}, {1117, true, 255, 1117}, {-5, true, 255, -5},   {0, true, 255, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProcessExitStatus(c.status, c.numbered), whole ? c.windows : c.posix) << c.status;
  }
}

}  // namespace
}  // namespace vetsi
