// The rule that ties vetsi::from_chars to the whole-text reading, checked on
// one text: the number found is the longest start of the text that
// ParseRealText accepts, its value has the bits that ParseRealTextToDouble and
// ParseRealText give for it, and an error is returned exactly where they
// raise EOverflow, with the value left as it was.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "vetsi/errors.h"
#include "vetsi/realtext.h"

namespace vetsi::charconv {

// The whole-text reading of `text`: accepted or not, and whether it raised.
struct WholeText {
  bool accepted = false;
  bool overflow = false;
  ParsedDouble asDouble;
  ParsedReal asExtended;
};
inline WholeText ReadWhole(std::string_view text) {
  WholeText whole;
  try {
    whole.asExtended = ParseRealText(text);
    whole.accepted = whole.asExtended.position == 0;
  } catch (const EOverflow&) {
    whole.accepted = whole.overflow = true;
  }
  try {
    whole.asDouble = ParseRealTextToDouble(text);
  } catch (const EOverflow&) {
    whole.asDouble.position = -1;  // marks the overflow
  }
  return whole;
}

inline void ExpectAgreement(const std::string& text) {
  const char* const first = text.data();
  const char* const last = first + text.size();
  const double kUntouched = -7.25;
  double value = kUntouched;
  Extended wide = Extended::FromDouble(kUntouched);
  const std::from_chars_result r = from_chars(first, last, value);
  const std::from_chars_result w = from_chars(first, last, wide);
  ASSERT_EQ(r.ptr, w.ptr);
  const size_t end = static_cast<size_t>(r.ptr - first);
  // No longer start of the text is a number: those up to a few units
  // longer, where a number could go on, and the whole text.
  const auto expectNoNumber = [&](size_t n) {
    EXPECT_FALSE(ReadWhole(text.substr(0, n)).accepted) << "a longer number: " << n << " units";
  };
  const size_t nearEnd = std::min(text.size(), end + 24);
  for (size_t n = end + 1; n <= nearEnd; ++n) expectNoNumber(n);
  if (text.size() > nearEnd) expectNoNumber(text.size());
  if (r.ec == std::errc::invalid_argument) {
    ASSERT_EQ(r.ptr, first);
    ASSERT_EQ(w.ec, std::errc::invalid_argument);
    ASSERT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(kUntouched));
    return;
  }
  const WholeText whole = ReadWhole(text.substr(0, end));
  ASSERT_TRUE(whole.accepted) << "the number found is not one";
  // The extended value: out of range exactly where ParseRealText raises.
  ASSERT_EQ(w.ec == std::errc::result_out_of_range, whole.overflow);
  if (whole.overflow) {
    ASSERT_EQ(wide.ToDouble(), kUntouched);
  } else {
    ASSERT_EQ(w.ec, std::errc());
    ASSERT_EQ(wide.SignExponent(), whole.asExtended.value.SignExponent());
    ASSERT_EQ(wide.Significand(), whole.asExtended.value.Significand());
  }
  // The double: out of range exactly where ParseRealTextToDouble raises.
  const bool doubleOverflow = whole.asDouble.position == -1;
  ASSERT_EQ(r.ec == std::errc::result_out_of_range, doubleOverflow);
  const double expected = doubleOverflow ? kUntouched : whole.asDouble.value;
  ASSERT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected));
  // The float: the extended value's store, out of range where it raises.
  float single = -7.25f;
  const std::from_chars_result f = from_chars(first, last, single);
  ASSERT_EQ(f.ptr, r.ptr);
  bool singleOverflow = whole.overflow;
  float expectedSingle = -7.25f;
  try {
    if (!singleOverflow) expectedSingle = whole.asExtended.value.ToSingle();
  } catch (const EOverflow&) {
    singleOverflow = true;
  }
  ASSERT_EQ(f.ec == std::errc::result_out_of_range, singleOverflow);
  ASSERT_EQ(std::bit_cast<uint32_t>(single), std::bit_cast<uint32_t>(expectedSingle));
}

}  // namespace vetsi::charconv
