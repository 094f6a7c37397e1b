// Texts of 2^31 units and more, where a 1-based position no longer fits an
// int: a rejected text is never reported as read. The whole-text C++ calls
// give the largest int as its position; the C interface's whole-text calls
// VETSI_TEXT_TOO_LONG; from_chars's pointer is exact at any length. Such a
// text is one small file of blanks mapped many times over one reserved range,
// followed by a page that holds the text's end: some gigabytes of text for a
// megabyte of memory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vetsi/realtext.h"
#include "vetsi/vetsi.h"

namespace vetsi {
namespace {

constexpr uint64_t k2To31 = uint64_t{1} << 31;
constexpr uint64_t k2To32 = uint64_t{1} << 32;

// At least `units` blanks of type Unit, then `tail`, ending at End(): any
// text [End() - n, End()) with n up to the blanks' count plus the tail's is
// blanks followed by the tail.
template <typename Unit>
class LongText {
 public:
  LongText(uint64_t units, std::basic_string_view<Unit> tail) {
    // A 32-bit address space holds no such text, and its size_t not even
    // the range's size: nothing is mapped, and the test is skipped.
    if (sizeof(size_t) < sizeof(uint64_t)) return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    constexpr size_t kChunk = size_t{1} << 20;
    const uint64_t chunks = (units * sizeof(Unit) + kChunk - 1) / kChunk;
    size_ = chunks * kChunk + page;
    void* const range =
        mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) return;
    range_ = static_cast<char*>(range);

    // The file of blanks, unlinked at once: its pages are the page cache's.
    char path[] = "/tmp/vetsi-blanks-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0) return;
    unlink(path);
    const std::vector<Unit> blanks(kChunk / sizeof(Unit), Unit(' '));
    const bool written = write(file, blanks.data(), kChunk) == static_cast<ssize_t>(kChunk);
    for (uint64_t i = 0; written && i < chunks; ++i) {
      if (mmap(range_ + i * kChunk, kChunk, PROT_READ, MAP_SHARED | MAP_FIXED, file, 0) ==
          MAP_FAILED) {
        close(file);
        return;
      }
    }
    close(file);
    if (!written) return;

    // The last page: blanks, the tail at its end.
    char* const last = range_ + chunks * kChunk;
    if (mmap(last, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
        MAP_FAILED) {
      return;
    }
    Unit* const units_of_page = reinterpret_cast<Unit*>(last);
    const size_t count = page / sizeof(Unit);
    for (size_t i = 0; i < count; ++i) units_of_page[i] = Unit(' ');
    for (size_t i = 0; i < tail.size(); ++i) units_of_page[count - tail.size() + i] = tail[i];
    ready_ = true;
  }
  ~LongText() {
    if (range_ != nullptr) munmap(range_, size_);
  }
  LongText(const LongText&) = delete;
  LongText& operator=(const LongText&) = delete;

  bool Ready() const { return ready_; }
  const Unit* End() const { return reinterpret_cast<const Unit*>(range_ + size_); }
  std::basic_string_view<Unit> Last(uint64_t n) const { return {End() - n, n}; }

 private:
  char* range_ = nullptr;
  size_t size_ = 0;
  bool ready_ = false;
};

// Skipped where the address space is too small for such texts.
#define REQUIRE_ROOM(text)                                                             \
  do {                                                                                 \
    if (sizeof(void*) < 8) GTEST_SKIP() << "a 32-bit address space";                   \
    if (!(text).Ready()) GTEST_SKIP() << "the address space for the text was refused"; \
  } while (false)

// What the whole-text calls of C and C++ say of one rejected text whose
// break lies at `position` (its last unit, the "x" of "5x").
template <typename Unit>
void ExpectRejectedAt(std::basic_string_view<Unit> text, uint64_t position) {
  const bool representable = position <= INT_MAX;
  const ParsedReal real = ParseRealText(text);
  EXPECT_EQ(real.position, representable ? static_cast<int>(position) : INT_MAX);

  double value = 1.5;
  int at = -7;
  vetsi_status status;
  if constexpr (sizeof(Unit) == 1) {
    status = vetsi_parse(text.data(), text.data() + text.size(), &value, &at);
  } else {
    const auto* const wide = reinterpret_cast<const uint16_t*>(text.data());
    status = vetsi_parse_utf16(wide, wide + text.size(), &value, &at);
  }
  EXPECT_EQ(status, representable ? VETSI_INVALID_ARGUMENT : VETSI_TEXT_TOO_LONG);
  EXPECT_EQ(at, representable ? static_cast<int>(position) : -7);
  EXPECT_EQ(value, 1.5);
}

TEST(LongText, BytesRejectedAroundTheLargestInt) {
  const LongText<char> text(k2To32, "5x");
  REQUIRE_ROOM(text);
  // 2^31 - 1 fits an int; 2^31 overflowed the int (and 2^31 + 1 on came
  // back negative); 2^32 came back as 0, the mark of a number, with the
  // value 5.
  for (const uint64_t position : {k2To31 - 1, k2To31, k2To32}) {
    SCOPED_TRACE(position);
    ExpectRejectedAt(text.Last(position), position);
  }
  EXPECT_EQ(ParseRealTextToDouble(text.Last(k2To32)).position, INT_MAX);
}

TEST(LongText, BytesEveryWholeTextCallOfC) {
  const LongText<char> text(k2To32, "5x");
  REQUIRE_ROOM(text);
  const std::string_view rejected = text.Last(k2To32);
  const char* const first = rejected.data();
  const char* const last = first + rejected.size();
  int at = -7;
  vetsi_extended x{1, 2};
  EXPECT_EQ(vetsi_parse_extended(first, last, &x, &at), VETSI_TEXT_TOO_LONG);
  EXPECT_EQ(at, -7);
  EXPECT_EQ(x.significand, 1u);

  // The bulk readings, on the last 2^31 units: the one item of a sequence,
  // and a number of a split text whose own position is 2 but whose
  // position in the whole text is 2^31.
  const std::string_view shorter = text.Last(k2To31);
  double values[1] = {1.5};
  const size_t offsets[] = {0, shorter.size()};
  const vetsi_many_result many = vetsi_parse_many(shorter.data(), offsets, 1, values);
  EXPECT_EQ(many.status, VETSI_TEXT_TOO_LONG);
  EXPECT_EQ(many.index, 0u);
  EXPECT_EQ(many.count, 0u);
  EXPECT_EQ(many.position, 0);
  const vetsi_many_result split =
      vetsi_parse_split(shorter.data(), shorter.data() + shorter.size(), values, 1);
  EXPECT_EQ(split.status, VETSI_TEXT_TOO_LONG);
  EXPECT_EQ(split.index, 0u);
  EXPECT_EQ(split.position, 0);
  EXPECT_EQ(values[0], 1.5);

  // from_chars reads the number and points at the "x", exactly.
  double value = 0;
  const vetsi_from_chars_result read = vetsi_from_chars(first, last, &value);
  EXPECT_EQ(read.status, VETSI_OK);
  EXPECT_EQ(read.ptr, last - 1);
  EXPECT_EQ(value, 5.0);

  // Without the "x" the text is a number at any length.
  value = 0;
  EXPECT_EQ(vetsi_parse(first, last - 1, &value, &at), VETSI_OK);
  EXPECT_EQ(value, 5.0);
}

TEST(LongText, Utf16RejectedAroundTheLargestInt) {
  const LongText<char16_t> text(k2To31, u"5x");
  REQUIRE_ROOM(text);
  for (const uint64_t position : {k2To31 - 1, k2To31}) {
    SCOPED_TRACE(position);
    ExpectRejectedAt(text.Last(position), position);
  }
}

}  // namespace
}  // namespace vetsi
