// The tool's work without its option parsing: fields and lines, the readings,
// and the rows of `read` and lines of `write` against the conformance
// vectors, whose values came from the x87 unit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "lines.h"
#include "pipeline.h"
#include "values.h"

namespace realtext_cli {
namespace {

// Splits at every separator and keeps empty parts, so n separators give n + 1 parts. A text that
// ends in the separator ends in an empty part, which the read test's row count relies on.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

Block BlockOf(const std::vector<std::string>& lines) {
  Block block;
  block.firstLine = 1;
  for (const std::string& line : lines) {
    block.lines[0].push_back({block.bytes[0].size(), line.size(), false});
    block.bytes[0] += line;
  }
  return block;
}

// A reader that a job names its input by; it is never read.
LineReader& NamedInput() {
  // Its name, in, is what the jobs' messages start with, as in:1: in the cases below.
  static LineReader reader(stdin, "in");
  return reader;
}

// Keeps the vector lines whose first character is kind. P lines hold a text, its position, its
// extended value and its double; F lines hold a width, decimals, an extended value and the
// expected text.
std::vector<std::string> VectorLines(char kind) {
  std::ifstream file(VETSI_CONFORMANCE_VECTORS, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] == kind) lines.push_back(line);
  }
  return lines;
}

uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Sixteen uppercase hex digits, zero-padded, the form that write accepts after 0x.
std::string Hex16(uint64_t bits) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
  return text;
}

// The ulps column's value by another route: the C library's strtod, which
// rounds correctly, and the distance counted over the doubles' bit patterns
// as integers of sign and magnitude.
long long ExpectedUlps(const std::string& text, double legacy) {
  char* end;
  double correct = std::strtod(text.c_str(), &end);
  // strtod converts nothing for such texts, which the legacy reading takes as zero; the sign then
  // comes from the first character.
  if (end == text.c_str()) correct = text[0] == '-' ? -0.0 : 0.0;  // "." and "-e5" are zeros
  // Maps a double to a signed position, so neighbouring doubles are one apart and both zeros map
  // to 0. For example, the smallest denormal is 1 and its negative -1, two apart.
  const auto place = [](double value) {
    const long long magnitude = static_cast<long long>(BitsOf(value) & 0x7FFFFFFFFFFFFFFFull);
    return std::signbit(value) ? -magnitude : magnitude;
  };
  // Positive when the legacy double lies above the correctly rounded one.
  return place(legacy) - place(correct);
}

TEST(RealtextCliRead, RowsGiveTheVectorsValues) {
  const std::vector<std::string> vectors = VectorLines('P');
  ASSERT_GE(vectors.size(), 1000u) << VETSI_CONFORMANCE_VECTORS;
  std::vector<std::string> texts;
  for (const std::string& vector : vectors) texts.push_back(Split(vector, ' ')[1]);
  Settings settings;
  Block block = BlockOf(texts);
  // One job over all vector texts in a single block. Process writes no header row, so row i
  // belongs to vector i.
  ReadJob(NamedInput(), settings).Process(block);
  const std::vector<std::string> rows = Split(block.out, '\n');
  ASSERT_EQ(rows.size(), vectors.size() + 1);  // and the empty text after the last line end
  int failures = 0, differing = 0;
  for (size_t i = 0; i < vectors.size() && failures < 10; ++i) {
    const std::vector<std::string> v = Split(vectors[i], ' ');  // P text position extended double
    const std::vector<std::string> row = Split(rows[i], '\t');
    ASSERT_EQ(row.size(), 6u) << rows[i];
    std::string expected;
    // A nonzero position means a failed reading: only the error name, with bits, extended and ulps
    // left empty.
    if (v[2] != "0") {
      expected = "EInOutError\t\t\t";
    } else if (v[3] == "overflow") {
      expected = "EOverflow\t\t\t";
    } else if (v[4] == "overflow") {
      expected = "EOverflow\t\t" + v[3] + "\t";
    } else {
      const uint64_t bits = std::stoull(v[4], nullptr, 16);
      double value;
      std::memcpy(&value, &bits, sizeof value);
      // The shortest text that reads back to the double.
      std::string shortest;
      // The shortest %g text that reads back to the double; infinity takes whatever one digit
      // gives.
      for (int digits = 1; digits <= 17 && shortest.empty(); ++digits) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value || std::isinf(value)) shortest = text;
      }
      const long long ulps = ExpectedUlps(v[1], value);
      differing += ulps != 0;
      // The double column is taken from the row itself because its exact text is checked
      // separately: it must read back to the double and be no longer than the shortest form.
      expected = row[1] + "\t" + v[4] + "\t" + v[3] + "\t" + std::to_string(ulps);
      EXPECT_EQ(std::strtod(row[1].c_str(), nullptr), value) << v[1];
      EXPECT_LE(row[1].size(), std::max<size_t>(shortest.size(), 1)) << v[1] << " as " << shortest;
    }
    const std::string got = row[1] + "\t" + row[2] + "\t" + row[3] + "\t" + row[4];
    EXPECT_EQ(row[0], std::to_string(i + 1));
    EXPECT_EQ(got, expected) << "text " << v[1];
    EXPECT_EQ(row[5], v[1]);
    // Stops after ten mismatching rows to keep the report short.
    failures += got != expected;
  }
  // The block's tally counts the rows whose legacy double differs, and the vectors must contain at
  // least one such row.
  EXPECT_EQ(block.tally.differ, static_cast<uint64_t>(differing));
  EXPECT_GT(differing, 0) << "no vector whose legacy reading differs";
}

// `write` of "0x" and a double's bits, for each vector whose extended value
// is a double: its text.
TEST(RealtextCliWrite, LinesGiveTheVectorsText) {
  const std::vector<std::string> vectors = VectorLines('F');
  int used = 0, failures = 0;
  for (const std::string& vector : vectors) {
    std::istringstream fields(vector.substr(2));
    std::string hex;
    Settings settings;
    // An F line reads F, width, decimals, the extended value, then the quoted text. The extended
    // value is four hex digits of sign and exponent, a colon, and sixteen hex digits of
    // significand.
    fields >> settings.width >> settings.decimals >> hex;
    const std::string text =
        vector.substr(vector.find('"') + 1, vector.rfind('"') - vector.find('"') - 1);
    const auto extended =
        vetsi::Extended::FromBits(static_cast<uint16_t>(std::stoul(hex.substr(0, 4), nullptr, 16)),
                                  std::stoull(hex.substr(5), nullptr, 16));
    double value;
    // Vectors whose extended value overflows a double, or is not exactly a double, are skipped,
    // because write's 0x input names a double by its bits.
    try {
      value = extended.ToDouble();
    } catch (const std::exception&) {
      continue;
    }
    const vetsi::Extended widened = vetsi::Extended::FromDouble(value);
    if (widened.SignExponent() != extended.SignExponent() ||
        widened.Significand() != extended.Significand()) {
      continue;  // not a double's value
    }
    ++used;
    Block block = BlockOf({"0x" + Hex16(BitsOf(value))});
    WriteJob(NamedInput(), settings).Process(block);
    EXPECT_EQ(block.out, text + "\n") << vector;
    if (block.out != text + "\n" && ++failures == 10) break;
  }
  // At least 100 vectors must be usable, so the test cannot pass on an empty or over-filtered set.
  EXPECT_GE(used, 100);
}

TEST(RealtextCliWrite, ValuesAndTheirErrors) {
  struct Case {
    const char* line;
    bool legacy;
    const char* out;  // with width 8, decimals 3
    const char* err;
  };
  // 0x needs exactly 16 hex digits, in either case. The correct reading turns overflow into
  // infinity and underflow into zero, while the legacy reading reports overflow and positions and
  // reads '.' as zero.
  const Case cases[] = {
      {"5", false, "   5.000", ""},
      {"  +2.5 ", false, "   2.500", ""},
      {"0x3FF8000000000000", false, "   1.500", ""},
      {"0X3ff8000000000000", false, "   1.500", ""},
      {"0x3FF800000000000", false, "", "in:1: Invalid numeric input\n"},  // 15 digits
      {"-1e400", false, "    -Inf", ""},
      {"1e-400", false, "   0.000", ""},
      {"nan", false, "     Nan", ""},
      {"+-1", false, "", "in:1: Invalid numeric input\n"},
      {"1.5x", true, "", "in:1: Invalid numeric input at position 4\n"},
      {"1e400", true, "", "in:1: Floating point overflow\n"},
      {".", true, "   0.000", ""},
      {".", false, "", "in:1: Invalid numeric input\n"},
      // 0.0015's double lies above it.
      {"0.0015", false, "   0.002", ""},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.legacyRead = c.legacy;
    Block block = BlockOf({c.line});
    WriteJob(NamedInput(), settings).Process(block);
    // A failing line still writes an empty line, so output lines stay one per input line.
    EXPECT_EQ(block.out, std::string(c.out) + "\n") << c.line;
    EXPECT_EQ(block.err, c.err) << c.line;
  }
}

TEST(RealtextCliRead, LegacyReadingOfAField) {
  struct Case {
    const char* field;
    LegacyReading::Outcome outcome;
    size_t position;
  };
  using O = LegacyReading::Outcome;
  // Position is 0 for a number or an overflow. Otherwise it is the 1-based place of the character
  // that stops the reading, or one past the end: "" gives 1, three spaces give 4 and "+" gives 2.
  // Trailing spaces and tabs are accepted, a second number after a space is not.
  const Case cases[] = {
      {"  1.5\t ", O::kNumber, 0}, {"1.5x", O::kNotANumber, 4}, {"  1 2", O::kNotANumber, 4},
      {"", O::kNotANumber, 1},     {"   ", O::kNotANumber, 4},  {"+", O::kNotANumber, 2},
      {"1e400", O::kOverflow, 0},  {"1e4933", O::kOverflow, 0},
  };
  for (const Case& c : cases) {
    const LegacyReading reading = ReadLegacy(c.field);
    EXPECT_EQ(reading.outcome, c.outcome) << c.field;
    EXPECT_EQ(reading.position, c.position) << c.field;
  }
  // The store overflows, the extended reading does not; the reading itself does.
  EXPECT_TRUE(ReadLegacy("1e400").hasExtended);
  EXPECT_FALSE(ReadLegacy("1e4933").hasExtended);
}

TEST(RealtextCliValues, CorrectlyRoundedReading) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    bool read;
    double value;
  };
  // Overflow gives a signed infinity and underflow a signed zero, not a failure. A number needs a
  // digit, so '5.' reads but '.' and '1e' do not. Comparing bits tells -0.0 apart from 0.0.
  const Case cases[] = {
      {"0.1", true, 0.1},      {" +0.1 ", true, 0.1},  {"1e400", true, inf},
      {"-1e400", true, -inf},  {"1e99999", true, inf}, {"1e-400", true, 0.0},
      {"-1e-400", true, -0.0}, {"5.", true, 5.0},      {".", false, 0},
      {"+-1", false, 0},       {"1e", false, 0},       {"", false, 0},
  };
  for (const Case& c : cases) {
    const std::optional<double> value = ReadCorrectlyRounded(c.text);
    ASSERT_EQ(value.has_value(), c.read) << c.text;
    if (c.read) {
      EXPECT_EQ(BitsOf(*value), BitsOf(c.value)) << c.text;
    }
  }
}

TEST(RealtextCliValues, UlpsCountTheDoublesBetween) {
  const double max = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  struct Case {
    double from, to;
    bool negative;
    uint64_t magnitude;
  };
  // Ulps counts from minus to in doubles, as a sign and a magnitude. The two zeros are 0 apart,
  // the smallest denormals on either side of zero are 2 apart, and infinity is one step above max.
  // From -max to max the magnitude is twice max's bit pattern, which still fits in 64 bits.
  const Case cases[] = {
      {1.0, 1.0, false, 0},
      {std::nextafter(1.0, 2.0), 1.0, false, 1},
      {1.0, std::nextafter(1.0, 2.0), true, 1},
      {std::nextafter(1.0, 0.0), 1.0, true, 1},  // across a power of two
      {-0.0, 0.0, false, 0},
      {tiny, -tiny, false, 2},
      {std::numeric_limits<double>::infinity(), max, false, 1},
      {-max, max, true, 2 * 0x7FEFFFFFFFFFFFFFull},
  };
  for (const Case& c : cases) {
    const Ulps ulps = UlpsBetween(c.from, c.to);
    EXPECT_EQ(ulps.negative, c.negative) << c.from << " " << c.to;
    EXPECT_EQ(ulps.magnitude, c.magnitude) << c.from << " " << c.to;
  }
}

TEST(RealtextCliFields, PickField) {
  struct Case {
    const char* line;
    int column;
    char delimiter;
    const char* field;  // null: no field
    const char* error;
  };
  // Columns count from 1, and column 0 gives the whole line. Double quotes wrap a comma-separated
  // field, and a doubled quote stands for one quote; between tabs, quotes are plain characters. An
  // unquoted field keeps its spaces.
  const Case cases[] = {
      {"a,b,c", 2, ',', "b", ""},
      {"a,,c", 2, ',', "", ""},
      {"  1.5 ,2", 1, ',', "  1.5 ", ""},
      {"\"1,5\",2", 1, ',', "1,5", ""},
      {"x,\"say \"\"1\"\"\",y", 2, ',', "say \"1\"", ""},
      {"x,\"\"", 2, ',', "", ""},
      {"x\t\"1\t2", 2, '\t', "\"1", ""},  // no quoting between tabs
      {"a;b", 2, ';', "b", ""},
      {"a,b", 3, ',', nullptr, "no field 3 (the line has 2)"},
      {"\"a,b", 1, ',', nullptr, "field 1 has no closing quote"},
      {"\"a\"b,c", 2, ',', nullptr, "field 1 goes on after its closing quote"},
      {"a,b", 0, ',', "a,b", ""},
  };
  for (const Case& c : cases) {
    std::string scratch, error;
    std::string_view field;
    // Only a missing field, an unclosed quote or text after a closing quote fails, each with its
    // message in error.
    const bool found = PickField(c.line, {c.column, c.delimiter}, scratch, field, error);
    ASSERT_EQ(found, c.field != nullptr) << c.line;
    if (found) {
      EXPECT_EQ(field, c.field) << c.line;
    }
    EXPECT_EQ(error, c.error) << c.line;
  }
}

TEST(RealtextCliLines, LineEndsAndLongLines) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const std::string longLine(LineReader::kLongestLine + 10, '7');
  // Lines end in LF or CR LF, and a lone CR stays in the line. Lines longer than kLongestLine come
  // back as kTooLong and are passed over; so is the last one, even without a line end.
  const std::string content = "1\r\n2\r3\n\n" + longLine + "\n4\n" + longLine + "5";
  ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
  std::rewind(file);
  LineReader reader(file, "t");
  std::vector<std::string> got;
  std::string_view line;
  for (LineReader::Got kind; (kind = reader.Next(line)) != LineReader::Got::kEnd;) {
    got.push_back(kind == LineReader::Got::kTooLong ? "<too long>" : std::string(line));
  }
  const std::vector<std::string> expected = {"1", "2\r3", "", "<too long>", "4", "<too long>"};
  EXPECT_EQ(got, expected);
  // BytesRead counts every byte, including line ends and the skipped long lines.
  EXPECT_EQ(reader.BytesRead(), content.size());
  std::fclose(file);
}

}  // namespace
}  // namespace realtext_cli
