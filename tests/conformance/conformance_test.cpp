// The committed conformance vectors, produced on the x87 unit, must come out
// of our conversions bit for bit and byte for byte on every machine: this test
// runs on the cross builds too, where no x87 unit is there to ask.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "conformance/reference_vectors.h"
#include "realtext/charconv_check.h"
#include "vetsi/realtext.h"

namespace vetsi {
namespace {

std::string ReadVectors() {
  std::ifstream file(VETSI_CONFORMANCE_VECTORS, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text, char kind) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == kind) lines.push_back(line);
  }
  return lines;
}

std::string Describe(Extended x) { return conformance::Hex(x.SignExponent(), x.Significand()); }

Extended ParseHex(const std::string& hex) {
  return Extended::FromBits(static_cast<uint16_t>(std::stoul(hex.substr(0, 4), nullptr, 16)),
                            std::stoull(hex.substr(5), nullptr, 16));
}

// What our reading makes of a text, in the file's notation.
std::string OurReading(const std::string& text) {
  ParsedReal parsed;
  try {
    parsed = ParseRealText(std::u16string(text.begin(), text.end()));
  } catch (const EOverflow&) {
    return std::to_string(parsed.position) + " overflow overflow";
  }
  std::string out = std::to_string(parsed.position) + " " + Describe(parsed.value) + " ";
  try {
    const double stored = parsed.value.ToDouble();
    uint64_t bits;
    std::memcpy(&bits, &stored, sizeof bits);
    return out + conformance::HexDouble(bits);
  } catch (const EOverflow&) {
    return out + "overflow";
  }
}

TEST(Conformance, ReadingGivesTheVectorsBits) {
  const std::vector<std::string> lines = Lines(ReadVectors(), 'P');
  ASSERT_GE(lines.size(), 1000u) << "vectors file " << VETSI_CONFORMANCE_VECTORS;
  int failures = 0;
  for (const std::string& line : lines) {
    std::istringstream fields(line.substr(2));
    std::string text, position, extended, stored;
    fields >> text >> position >> extended >> stored;
    std::string expected = position + " " + extended + " " + stored;
    // An overflow inside the reading leaves no position to compare.
    std::string ours = OurReading(text);
    if (extended == "overflow") ours = position + ours.substr(ours.find(' '));
    EXPECT_EQ(ours, expected) << "text " << text;
    if (ours != expected && ++failures == 10) FAIL() << "stopping after 10 differences";
  }
}

// A writing vector: `F width decimals hex "text"`.
struct WritingVector {
  int32_t width = 0, decimals = 0;
  std::string hex, expected;
};
WritingVector ParseWritingLine(const std::string& line) {
  WritingVector v;
  std::istringstream fields(line.substr(2));
  fields >> v.width >> v.decimals >> v.hex;
  const size_t open = line.find('"'), close = line.rfind('"');
  v.expected = line.substr(open + 1, close - open - 1);
  return v;
}

TEST(Conformance, WritingGivesTheVectorsText) {
  const std::vector<std::string> lines = Lines(ReadVectors(), 'F');
  ASSERT_GE(lines.size(), 1000u) << "vectors file " << VETSI_CONFORMANCE_VECTORS;
  int failures = 0;
  for (const std::string& line : lines) {
    const WritingVector v = ParseWritingLine(line);
    const std::string ours = FormatReal(v.width, v.decimals, ParseHex(v.hex));
    EXPECT_EQ(ours, v.expected) << "width " << v.width << ", decimals " << v.decimals << ", value "
                                << v.hex;
    if (ours != v.expected && ++failures == 10) FAIL() << "stopping after 10 differences";
  }
}

// The <charconv>-shaped calls on the same texts: each text as it stands, and
// followed by more characters, which end the number without changing it.
TEST(Conformance, FromCharsAgreesWithTheWholeTextReading) {
  for (const std::string& line : Lines(ReadVectors(), 'P')) {
    const std::string text = line.substr(2, line.find(' ', 2) - 2);
    for (const char* tail : {"", " 5", "x", "e", "e+", "."}) {
      charconv::ExpectAgreement(text + tail);
      if (HasFailure()) FAIL() << "text " << text + tail;
    }
  }
}

TEST(Conformance, ToCharsGivesTheVectorsText) {
  for (const std::string& line : Lines(ReadVectors(), 'F')) {
    const WritingVector v = ParseWritingLine(line);
    char buffer[FormatRealMaxLength];
    const std::to_chars_result r =
        to_chars(buffer, buffer + sizeof buffer, ParseHex(v.hex), v.width, v.decimals);
    ASSERT_EQ(r.ec, std::errc());
    ASSERT_EQ(std::string(buffer, r.ptr), v.expected)
        << "width " << v.width << ", decimals " << v.decimals << ", value " << v.hex;
  }
}

// A store vector: `S hex float`, the float's bits or "overflow".
TEST(Conformance, SingleStoreGivesTheVectorsBits) {
  const std::vector<std::string> lines = Lines(ReadVectors(), 'S');
  ASSERT_GE(lines.size(), 1000u) << "vectors file " << VETSI_CONFORMANCE_VECTORS;
  for (const std::string& line : lines) {
    std::istringstream fields(line.substr(2));
    std::string hex, expected;
    fields >> hex >> expected;
    std::string ours = "overflow";
    try {
      const float stored = ParseHex(hex).ToSingle();
      uint32_t bits;
      std::memcpy(&bits, &stored, sizeof bits);
      char text[16];
      std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(bits));
      ours = text;
    } catch (const EOverflow&) {
    }
    ASSERT_EQ(ours, expected) << "value " << hex;
  }
}

// The committed file is what the generator gives on the unit today: neither
// stale nor edited by hand.
TEST(Conformance, VectorsAreTheX87UnitsAnswers) {
  if (!conformance::kHaveX87) GTEST_SKIP() << "no x87 unit here";
  EXPECT_TRUE(ReadVectors() == conformance::ReferenceVectors())
      << "regenerate with gen_conformance > tests/conformance/vectors.txt";
}

}  // namespace
}  // namespace vetsi
