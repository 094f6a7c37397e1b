// Decimal text to an extended value or a double, with the exact rounding
// steps of the extended format: the calls, each over one scan of the text
// (scan_number.h) and the value it finds (scaled_value.h, number_to_double.h).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

#include "core.h"
#include "number_to_double.h"
#include "scaled_value.h"
#include "scan_number.h"
#include "vetsi/charconv.h"
#include "vetsi/realtext.h"
#include "whole_text.h"

namespace vetsi {
namespace {

// The 1-based position of the unit at `stop`, exact at any length.
template <typename Unit>
VETSI_INLINE uint64_t PositionOf(const Unit* text, const Unit* stop) {
  return static_cast<uint64_t>(stop - text) + 1;
}

// A position as the whole-text calls report it, in an int. A text of 2^31
// units or more can break beyond what an int holds; its position is then the
// largest int, still not 0, so that a rejected text is never taken for a
// number. The exact place is from_chars's ptr, or the C interface's
// VETSI_TEXT_TOO_LONG.
VETSI_INLINE int ReportedPosition(uint64_t position) {
  constexpr auto kLargest = static_cast<uint64_t>(std::numeric_limits<int>::max());
  return static_cast<int>(position < kLargest ? position : kLargest);
}

// The accumulator of a rejected text: its digits as one whole number,
// neither scaled nor signed, and the 1-based position of the unit at which it
// breaks the syntax. No rejected text raises: digits beyond the range give an
// infinity. Out of line, with its arguments in registers, so that the scan
// stays out of memory.
template <typename Unit>
VETSI_NOINLINE ParsedReal Rejected(const Unit* text, const Unit* digits, const Unit* digitsEnd,
                                   const Unit* stop) {
  return {AccumulateDigits(digits, digitsEnd).Value(), ReportedPosition(PositionOf(text, stop))};
}

template <typename Unit>
ParsedReal ParseUnits(const Unit* text, size_t length) {
  // Rejected at once: an empty text may have no address, and its end would
  // then be the null that marks "no number".
  if (length == 0) return {Extended(), 1};
  Scan<Unit> scan;
  ScanNumber(text, text + length, scan);
  if (scan.numberEnd != text + length) {
    return Rejected(text, scan.digits, scan.digitsEnd, scan.stop);
  }
  const Outcome<Extended> value = ValueOf(DigitsOf(scan), scan.exponent, scan.negative);
  if (value.overflow) core::RaiseOverflow();
  return {value.value, 0};
}

// The same as a double: one beyond the double range is an infinity.
template <typename Unit>
VETSI_NOINLINE ParsedDouble RejectedToDouble(const Unit* text, const Unit* digits,
                                             const Unit* digitsEnd, const Unit* stop) {
  const ParsedReal rejected = Rejected(text, digits, digitsEnd, stop);
  const core::StoredDouble stored = core::StoreDouble(rejected.value);
  return {stored.overflow ? std::numeric_limits<double>::infinity() : stored.value,
          rejected.position};
}

template <typename Unit>
VETSI_INLINE ParsedDouble ParseUnitsToDouble(const Unit* text, size_t length) {
  // Rejected at once: an empty text may have no address, and its end would
  // then be the null that marks "no number".
  if (VETSI_UNLIKELY(length == 0)) return {0, 1};
  Scan<Unit> scan;
  ScanNumber(text, text + length, scan);
  if (VETSI_LIKELY(scan.numberEnd == text + length)) {
    const Outcome<double> value = NumberToDouble(scan);
    if (value.overflow) core::RaiseOverflow();
    return {value.value, 0};
  }
  return RejectedToDouble(text, scan.digits, scan.digitsEnd, scan.stop);
}

}  // namespace

detail::DoubleRead detail::ReadDouble(const char* first, const char* last) noexcept {
  const auto* const text = reinterpret_cast<const unsigned char*>(first);
  Scan<unsigned char> scan;
  ScanNumber(text, text + (last - first), scan);
  if (!HasNumber(scan)) return {0, 1};
  const uint64_t read = static_cast<uint64_t>(scan.numberEnd - text) << 2;
  const Outcome<double> outcome = NumberToDouble(scan);
  return {outcome.value, read | (outcome.overflow ? 2 : 0)};
}

std::from_chars_result from_chars(const char* first, const char* last, Extended& value) noexcept {
  const auto* const text = reinterpret_cast<const unsigned char*>(first);
  Scan<unsigned char> scan;
  ScanNumber(text, text + (last - first), scan);
  if (!HasNumber(scan)) return {first, std::errc::invalid_argument};
  const char* const ptr = first + (scan.numberEnd - text);
  const Outcome<Extended> outcome = ValueOf(DigitsOf(scan), scan.exponent, scan.negative);
  if (outcome.overflow) return {ptr, std::errc::result_out_of_range};
  value = outcome.value;
  return {ptr, std::errc()};
}

// The extended reading, then the store into a float.
std::from_chars_result from_chars(const char* first, const char* last, float& value) noexcept {
  Extended wide;
  const std::from_chars_result read = from_chars(first, last, wide);
  if (read.ec != std::errc()) return read;
  const core::StoredBits stored = core::Store<core::kSingle>(wide);
  if (stored.overflow) return {read.ptr, std::errc::result_out_of_range};
  value = BitCast<float>(static_cast<uint32_t>(stored.bits));
  return read;
}

namespace {

// The whole-text readings without raising. One scan: a rejected text's
// accumulator, which only the C++ calls report, is not computed.
template <typename Unit>
internal::WholeRead<Extended> ReadWholeExtended(const Unit* text, size_t length) {
  if (length == 0) return {Extended(), 1, false};
  Scan<Unit> scan;
  ScanNumber(text, text + length, scan);
  if (scan.numberEnd != text + length) return {Extended(), PositionOf(text, scan.stop), false};
  const Outcome<Extended> value = ValueOf(DigitsOf(scan), scan.exponent, scan.negative);
  return {value.value, 0, value.overflow};
}

template <typename Unit>
internal::WholeRead<double> ReadWholeDouble(const Unit* text, size_t length) {
  if (VETSI_UNLIKELY(length == 0)) return {0, 1, false};
  Scan<Unit> scan;
  ScanNumber(text, text + length, scan);
  if (VETSI_UNLIKELY(scan.numberEnd != text + length)) {
    return {0, PositionOf(text, scan.stop), false};
  }
  const Outcome<double> value = NumberToDouble(scan);
  return {value.value, 0, value.overflow};
}

template <typename Unit>
internal::WholeRead<float> ReadWholeFloat(const Unit* text, size_t length) {
  const internal::WholeRead<Extended> read = ReadWholeExtended(text, length);
  if (read.position != 0 || read.overflow) return {0, read.position, read.overflow};
  const core::StoredBits stored = core::Store<core::kSingle>(read.value);
  return {BitCast<float>(static_cast<uint32_t>(stored.bits)), 0, stored.overflow};
}

const unsigned char* Bytes(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

}  // namespace

internal::WholeRead<Extended> internal::ReadExtended(const char* text, size_t length) noexcept {
  return ReadWholeExtended(Bytes(text), length);
}
internal::WholeRead<Extended> internal::ReadExtended(const char16_t* text, size_t length) noexcept {
  return ReadWholeExtended(text, length);
}
internal::WholeRead<double> internal::ReadDouble(const char* text, size_t length) noexcept {
  return ReadWholeDouble(Bytes(text), length);
}
internal::WholeRead<double> internal::ReadDouble(const char16_t* text, size_t length) noexcept {
  return ReadWholeDouble(text, length);
}
internal::WholeRead<float> internal::ReadFloat(const char* text, size_t length) noexcept {
  return ReadWholeFloat(Bytes(text), length);
}
internal::WholeRead<float> internal::ReadFloat(const char16_t* text, size_t length) noexcept {
  return ReadWholeFloat(text, length);
}
Extended internal::FromInteger(uint64_t n) noexcept { return vetsi::FromInteger(n); }

ParsedReal ParseRealText(std::u16string_view text) { return ParseUnits(text.data(), text.size()); }

// Bytes compare as unsigned codes, so a byte of 128 or more is never a
// character of the syntax.
ParsedReal ParseRealText(std::string_view text) {
  return ParseUnits(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

ParsedDouble ParseRealTextToDouble(std::u16string_view text) {
  return ParseUnitsToDouble(text.data(), text.size());
}

ParsedDouble ParseRealTextToDouble(std::string_view text) {
  return ParseUnitsToDouble(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace vetsi
