// Reading never loads past the end of its text: each text is placed so that
// its last unit is the last of a page whose next page is mapped with no access,
// and read by every call; a load beyond the text faults. The results must be
// those of the same text in ordinary memory.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "vetsi/realtext.h"

namespace vetsi {
namespace {

// Two pages, the second without access: Place puts a text's bytes at the end
// of the first.
class PageEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* const pages =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    pages_ = static_cast<char*>(pages);
    ASSERT_EQ(mprotect(pages_ + page_, page_, PROT_NONE), 0);
  }
  void TearDown() override {
    if (pages_ != nullptr) munmap(pages_, 2 * page_);
  }
  const char* Place(const void* bytes, size_t size) {
    char* const at = pages_ + page_ - size;
    std::memcpy(at, bytes, size);
    return at;
  }

  size_t page_ = 0;
  char* pages_ = nullptr;
};

uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }

// Numbers of every shape, whole or followed by what ends them, none beyond the
// double's range.
const char* const kTexts[] = {"7",
                              "-0.5",
                              "123.45",
                              "   +.25E-3",
                              "1.7976931348623157e308",
                              "-2.2250738585072014e-308",
                              "4.9406564584124654e-324",
                              "12345678901234567890123.5",
                              "0.000000000000000000000000000000000000001",
                              "1e",
                              "1.5e+",
                              "1.5x",
                              "-"};

TEST_F(PageEnd, ReadingStopsAtTheTextsEnd) {
  for (const std::string text : kTexts) {
    const char* const at = Place(text.data(), text.size());
    const char* const last = at + text.size();
    double value = -1, expected = -1;
    const auto [ptr, ec] = vetsi::from_chars(at, last, value);
    const auto [expectedPtr, expectedEc] =
        vetsi::from_chars(text.data(), text.data() + text.size(), expected);
    EXPECT_EQ(ptr - at, expectedPtr - text.data()) << text;
    EXPECT_EQ(ec, expectedEc) << text;
    EXPECT_EQ(Bits(value), Bits(expected)) << text;

    const ParsedDouble read = ParseRealTextToDouble(std::string_view(at, text.size()));
    const ParsedDouble readExpected = ParseRealTextToDouble(text);
    EXPECT_EQ(read.position, readExpected.position) << text;
    EXPECT_EQ(Bits(read.value), Bits(readExpected.value)) << text;

    const ParsedReal wide = ParseRealText(std::string_view(at, text.size()));
    const ParsedReal wideExpected = ParseRealText(text);
    EXPECT_EQ(wide.position, wideExpected.position) << text;
    EXPECT_EQ(wide.value.SignExponent(), wideExpected.value.SignExponent()) << text;
    EXPECT_EQ(wide.value.Significand(), wideExpected.value.Significand()) << text;

    const std::u16string units(text.begin(), text.end());
    const auto* const unitsAt =
        reinterpret_cast<const char16_t*>(Place(units.data(), units.size() * sizeof(char16_t)));
    const ParsedDouble unitsRead =
        ParseRealTextToDouble(std::u16string_view(unitsAt, units.size()));
    EXPECT_EQ(unitsRead.position, readExpected.position) << text;
    EXPECT_EQ(Bits(unitsRead.value), Bits(readExpected.value)) << text;
  }
}

}  // namespace
}  // namespace vetsi
