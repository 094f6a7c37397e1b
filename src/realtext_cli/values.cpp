#include "values.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "vetsi/vetsi.h"

namespace realtext_cli {
namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// A double's place in the order of all doubles, as a signed integer: the next
// double up is one more, and both zeros are 0.
int64_t Ordinal(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const uint64_t magnitude = bits & 0x7FFFFFFFFFFFFFFFu;
  return (bits >> 63) != 0 ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

void AppendHex(std::string& out, uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 15];
}

}  // namespace

Trimmed TrimBlanks(std::string_view field) {
  size_t first = 0, last = field.size();
  while (first < last && IsBlank(field[first])) ++first;
  while (last > first && IsBlank(field[last - 1])) --last;
  return {field.substr(first, last - first), first};
}

LegacyReading ReadLegacy(std::string_view field) {
  const Trimmed trimmed = TrimBlanks(field);
  const char* const first = trimmed.text.data();
  const char* const last = first + trimmed.text.size();
  LegacyReading reading;
  const auto [end, error] = vetsi::from_chars(first, last, reading.extended);
  if (end == last && error == std::errc()) {
    reading.hasExtended = true;
    try {
      reading.value = reading.extended.ToDouble();
      reading.outcome = LegacyReading::Outcome::kNumber;
    } catch (const vetsi::EOverflow&) {
      reading.outcome = LegacyReading::Outcome::kOverflow;
    }
    return reading;
  }
  if (end == last && error == std::errc::result_out_of_range) {
    reading.outcome = LegacyReading::Outcome::kOverflow;
    return reading;
  }
  // Not a number: the whole-text reading says where its syntax breaks (a
  // rejected text raises nothing).
  reading.outcome = LegacyReading::Outcome::kNotANumber;
  const int position = vetsi::ParseRealText(trimmed.text).position;
  reading.position = trimmed.offset + static_cast<size_t>(position > 0 ? position : 1);
  return reading;
}

std::optional<double> ReadCorrectlyRounded(std::string_view field) {
  std::string_view text = TrimBlanks(field).text;
  if (text.size() >= 2 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  const char* const first = text.data();
  const char* const last = first + text.size();
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (end != last || error == std::errc::invalid_argument) return std::nullopt;
  if (error == std::errc()) return value;
  // Out of range: an infinity or a zero, by the magnitude, which the legacy
  // reading (the same syntax) tells well enough: it is off by ulps, not by
  // powers of two. Its own overflow means a magnitude beyond any double's.
  vetsi::Extended magnitude;
  const auto legacy = vetsi::from_chars(first, last, magnitude);
  if (legacy.ptr != last) return std::nullopt;
  const bool huge = legacy.ec == std::errc::result_out_of_range ||
                    magnitude.BiasedExponent() >= 0x3FFF;  // 1 or more
  const double result = huge ? std::numeric_limits<double>::infinity() : 0.0;
  return text[0] == '-' ? -result : result;
}

NewValue ReadNewValue(std::string_view field, bool legacy) {
  const std::string_view text = TrimBlanks(field).text;
  NewValue value;
  if (text.size() == 18 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint64_t bits = 0;
    const auto [end, error] = std::from_chars(text.data() + 2, text.data() + 18, bits, 16);
    if (end == text.data() + 18 && error == std::errc()) {
      std::memcpy(&value.value, &bits, sizeof bits);
      value.ok = true;
      return value;
    }
  }
  if (legacy) {
    const LegacyReading reading = ReadLegacy(field);
    switch (reading.outcome) {
      case LegacyReading::Outcome::kNumber:
        value.ok = true;
        value.value = reading.value;
        break;
      case LegacyReading::Outcome::kNotANumber:
        value.error = std::string(NotANumberMessage()) + " at position ";
        AppendUnsigned(value.error, reading.position);
        break;
      case LegacyReading::Outcome::kOverflow:
        value.error = OverflowMessage();
        break;
    }
    return value;
  }
  if (const std::optional<double> read = ReadCorrectlyRounded(field)) {
    value.ok = true;
    value.value = *read;
  } else {
    value.error = NotANumberMessage();
  }
  return value;
}

Ulps UlpsBetween(double from, double to) {
  const int64_t a = Ordinal(from), b = Ordinal(to);
  // The true difference is below 2^64, so the unsigned one is exact.
  if (a >= b) return {false, static_cast<uint64_t>(a) - static_cast<uint64_t>(b)};
  return {true, static_cast<uint64_t>(b) - static_cast<uint64_t>(a)};
}

// The legacy program reports a text that is no number as an I/O error of
// the read, and an overflow as the arithmetic's error; the messages are the
// library's.
std::string_view NotANumberName() { return "EInOutError"; }
std::string_view NotANumberMessage() { return vetsi_status_message(VETSI_INVALID_ARGUMENT); }
std::string_view OverflowName() { return vetsi::kinds::kOverflow.name; }
std::string_view OverflowMessage() { return vetsi::kinds::kOverflow.message; }

void AppendUnsigned(std::string& out, uint64_t value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

void AppendUlps(std::string& out, Ulps ulps) {
  if (ulps.negative) out += '-';
  AppendUnsigned(out, ulps.magnitude);
}

void AppendShortest(std::string& out, double value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  out.append(text, written.ptr);
}

void AppendBits(std::string& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  AppendHex(out, bits, 16);
}

void AppendExtended(std::string& out, vetsi::Extended value) {
  AppendHex(out, value.SignExponent(), 4);
  out += ':';
  AppendHex(out, value.Significand(), 16);
}

}  // namespace realtext_cli
