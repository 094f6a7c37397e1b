// What the tool makes of one field's text: the legacy reading (the library's),
// the correctly rounded reading a new system would make, and the distance
// between two doubles in units in the last place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vetsi/realtext.h"

namespace realtext_cli {

// The field without the blanks around it: the bytes 0 to 32 that the legacy
// reader skips before a number and that end its token. `offset` is where the
// kept text starts in the field.
struct Trimmed {
  std::string_view text;
  size_t offset = 0;
};
Trimmed TrimBlanks(std::string_view field);

// The legacy reading of a whole text: the extended value, then its store into
// a double.
struct LegacyReading {
  enum class Outcome { kNumber, kNotANumber, kOverflow };
  Outcome outcome = Outcome::kNotANumber;
  bool hasExtended = false;  // also for an overflow of the store alone
  vetsi::Extended extended;
  double value = 0;
  size_t position = 0;  // kNotANumber: the 1-based position in the field
};
LegacyReading ReadLegacy(std::string_view field);

// The double nearest to a decimal text, ties to even, as std::from_chars
// reads it, with the legacy forms a new system may also write: blanks around
// it and a leading "+". Beyond the double range it is an infinity, below it a
// zero (where std::from_chars reports result_out_of_range). No value for a
// text that std::from_chars does not read whole.
std::optional<double> ReadCorrectlyRounded(std::string_view field);

// A new system's value, as `write` and `compare` take it: "0x" and 16
// hexadecimal digits of a double's bits, or a decimal text read correctly
// rounded (or, with `legacy`, the legacy way).
struct NewValue {
  bool ok = false;
  double value = 0;
  std::string error;  // when not ok: the message, without the place
};
NewValue ReadNewValue(std::string_view field, bool legacy);

// The signed distance from `to` to `from` in units in the last place: how many
// doubles lie between them, counting one end; -0 and +0 are the same place.
struct Ulps {
  bool negative = false;
  uint64_t magnitude = 0;
};
Ulps UlpsBetween(double from, double to);

// The messages of the two reading errors, and the names the legacy program
// gives them.
std::string_view NotANumberName();
std::string_view NotANumberMessage();
std::string_view OverflowName();
std::string_view OverflowMessage();

// Text pieces of the output rows, appended to `out`.
void AppendUnsigned(std::string& out, uint64_t value);
void AppendUlps(std::string& out, Ulps ulps);
void AppendShortest(std::string& out, double value);           // std::to_chars' shortest
void AppendBits(std::string& out, double value);               // 16 hexadecimal digits
void AppendExtended(std::string& out, vetsi::Extended value);  // SSSS:MMMMMMMMMMMMMMMM

}  // namespace realtext_cli
