#include "commands.h"

#include <cmath>
#include <optional>

#include "values.h"
#include "vetsi/realtext.h"

namespace realtext_cli {
namespace {

// With kLongestLine at 2^20 this reads "line longer than 1048576 bytes".
std::string TooLongMessage() {
  return "line longer than " + std::to_string(LineReader::kLongestLine) + " bytes";
}

// A text in a tab-separated column: a tab, CR or backslash inside it is
// written as \t, \r or \\, so that every row has its columns.
void AppendEscaped(std::string& out, std::string_view text) {
  // Every other byte is copied as it is. A text holding a real tab between a and b comes out as
  // the four bytes a\tb, and a backslash is doubled so that the escape can be told from a written
  // backslash and t.
  for (const char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
}

// The line's field, or its reason for having none.
struct Field {
  // As TakeField returns it, text is set only when the line has the field, and error then stays
  // empty; otherwise error says why.
  std::optional<std::string_view> text;
  std::string error;
};

Field TakeField(const Block& block, int side, size_t index, const FieldChoice& choice,
                std::string& scratch) {
  Field field;
  // A line the reader flagged as too long is reported without looking at its text, which Block
  // does not hold whole.
  if (block.lines[side][index].tooLong) {
    field.error = TooLongMessage();
    return field;
  }
  std::string_view text;
  // The field may be a view of scratch (a quoted field with doubled quotes), so it is valid only
  // until scratch is reused; compare gives each side its own scratch.
  if (PickField(block.Text(side, index), choice, scratch, text, field.error)) field.text = text;
  return field;
}

void AppendFormatted(std::string& out, double value, const Settings& settings) {
  char text[vetsi::FormatRealMaxLength];
  const auto written =
      vetsi::to_chars(text, text + sizeof text, value, settings.width, settings.decimals);
  // Only the bytes from text up to written.ptr are appended.
  out.append(text, written.ptr);
}

// Passes over the header line, once, before the first block.
bool SkipHeader(LineReader& reader, uint64_t& nextLine, bool header) {
  // Only the first call for an input (nextLine 1) with --header set does anything; every later
  // block returns true at once.
  if (nextLine != 1 || !header) return true;
  std::string_view line;
  nextLine = 2;
  // False only when the input ended before even a header line, and Fill then makes no block. A
  // too-long header line is still passed over.
  return reader.Next(line) != LineReader::Got::kEnd;
}

uint64_t CountRest(LineReader& reader) {
  uint64_t count = 0;
  std::string_view line;
  while (reader.Next(line) != LineReader::Got::kEnd) ++count;
  return count;
}

}  // namespace

std::string ReadHeader(const Settings& settings) {
  // Tab-separated like the rows of ReadJob::Process; the file column is present only with
  // settings.fileColumn.
  return std::string(settings.fileColumn ? "file\t" : "") +
         "line\tdouble\tbits\textended\tulps\ttext\n";
}

bool OneInputJob::Fill(Block& block) {
  if (!SkipHeader(reader_, nextLine_, settings_.header)) return false;
  block.firstLine = nextLine_;
  while (!block.Full() && block.Take(reader_, 0)) ++nextLine_;
  // An empty block means the input has ended, and it ends the job's blocks.
  return !block.lines[0].empty();
}

void OneInputJob::Report(Block& block, uint64_t line, const std::string& message) const {
  block.err += reader_.Name();
  block.err += ':';
  AppendUnsigned(block.err, line);
  block.err += ": ";
  block.err += message;
  block.err += '\n';
}

void ReadJob::Process(Block& block) const {
  std::string scratch;
  std::string& out = block.out;
  for (size_t i = 0; i < block.lines[0].size(); ++i) {
    const uint64_t line = block.firstLine + i;
    // Where this row starts, so that a finished row can be cut off again when --differs drops it.
    const size_t rowStart = out.size();
    if (settings_.fileColumn) {
      AppendEscaped(out, reader_.Name());
      out += '\t';
    }
    AppendUnsigned(out, line);
    out += '\t';
    const Field field = TakeField(block, 0, i, settings_.field, scratch);
    bool kept = true;
    if (!field.text) {
      out += NotANumberName();
      // Four tabs leave the bits, extended and ulps columns empty and end at the text column,
      // which stays empty because the line has no field.
      out += "\t\t\t\t";
      Report(block, line, field.error);
      ++block.tally.unreadable;
    } else {
      const LegacyReading reading = ReadLegacy(*field.text);
      switch (reading.outcome) {
        case LegacyReading::Outcome::kNumber: {
          // The same text read correctly rounded; a text that std::from_chars
          // does not read ("." or "-e5": no digits before the exponent) is
          // a zero in both readings.
          const double correct = ReadCorrectlyRounded(*field.text).value_or(reading.value);
          const Ulps ulps = UlpsBetween(reading.value, correct);
          AppendShortest(out, reading.value);
          out += '\t';
          AppendBits(out, reading.value);
          out += '\t';
          AppendExtended(out, reading.extended);
          out += '\t';
          AppendUlps(out, ulps);
          out += '\t';
          // A difference of either sign counts. Only a row with ulps 0 can be dropped by
          // --differs.
          if (ulps.magnitude != 0) {
            ++block.tally.differ;
          } else {
            kept = !settings_.differs;
          }
          break;
        }
        case LegacyReading::Outcome::kNotANumber:
          out += NotANumberName();
          out += "\t\t\t\t";
          Report(block, line,
                 std::string(NotANumberMessage()) + " at position " +
                     std::to_string(reading.position));
          ++block.tally.unreadable;
          break;
        case LegacyReading::Outcome::kOverflow:
          out += OverflowName();
          // An overflow row puts OverflowName's text in the double column, leaves bits empty,
          // fills extended only where the legacy reading gave one, leaves ulps empty, then shows
          // the text.
          out += "\t\t";
          if (reading.hasExtended) AppendExtended(out, reading.extended);
          out += "\t\t";
          Report(block, line, std::string(OverflowMessage()));
          ++block.tally.unreadable;
          break;
      }
      AppendEscaped(out, *field.text);
    }
    out += '\n';
    // Unreadable and differing rows are always kept; a dropped row still counts among the lines.
    if (!kept) out.resize(rowStart);
    ++block.tally.lines;
  }
}

void WriteJob::Process(Block& block) const {
  std::string scratch;
  for (size_t i = 0; i < block.lines[0].size(); ++i) {
    const uint64_t line = block.firstLine + i;
    const Field field = TakeField(block, 0, i, settings_.field, scratch);
    // A line without a value keeps its place as an empty line.
    if (!field.text) {
      Report(block, line, field.error);
      ++block.tally.unreadable;
    } else if (const NewValue value = ReadNewValue(*field.text, settings_.legacyRead); value.ok) {
      AppendFormatted(block.out, value.value, settings_);
    } else {
      Report(block, line, value.error);
      ++block.tally.unreadable;
    }
    block.out += '\n';
    ++block.tally.lines;
  }
}

bool CompareJob::Fill(Block& block) {
  // Once either file has ended, no more blocks are made.
  if (ended_) return false;
  if (nextLine_ == 1 && settings_.header) {
    // Each file's header line, which no pair of lines counts.
    std::string_view header;
    (void)legacy_.Next(header);
    (void)new_.Next(header);
    nextLine_ = 2;
  }
  block.firstLine = nextLine_;
  while (!block.Full()) {
    // Each step takes one line from each reader, so lines[0][i] and lines[1][i] hold the same line
    // number of the two files.
    const bool legacy = block.Take(legacy_, 0);
    const bool fresh = block.Take(new_, 1);
    if (legacy != fresh) {
      // One file has ended: the other's line, and the rest, are past it.
      longer_ = legacy ? 0 : 1;
      block.lines[longer_].pop_back();
      moreLines_ = 1 + CountRest(longer_ == 0 ? legacy_ : new_);
    }
    // This also covers both files ending in the same step: they then have as many lines as each
    // other, and moreLines_ stays 0.
    if (!legacy || !fresh) {
      ended_ = true;
      break;
    }
    ++nextLine_;
  }
  return !block.lines[0].empty();
}

void CompareJob::Process(Block& block) const {
  // One scratch per side, because both fields may be views in use at the same time.
  std::string scratch[2];
  std::string& out = block.out;
  LineReader* const readers[2] = {&legacy_, &new_};
  const FieldChoice* const choices[2] = {&settings_.field, &settings_.newField};
  for (size_t i = 0; i < block.lines[0].size(); ++i) {
    const uint64_t line = block.firstLine + i;
    ++block.tally.lines;
    Field fields[2];
    NewValue value;
    for (int side = 0; side < 2; ++side) {
      fields[side] = TakeField(block, side, i, *choices[side], scratch[side]);
    }
    if (fields[1].text) {
      // Only NEW's field is read as a value; LEGACY's stays text and is compared as written.
      value = ReadNewValue(*fields[1].text, settings_.legacyRead);
      if (!value.ok) fields[1].error = value.error;
    }
    if (!fields[0].text || !value.ok) {
      // Unreadable: said on standard error with the file's place, and in
      // the report with what each line holds.
      for (int side = 0; side < 2; ++side) {
        // Only a side that has a message is reported.
        if (fields[side].error.empty()) continue;
        block.err +=
            readers[side]->Name() + ":" + std::to_string(line) + ": " + fields[side].error + "\n";
      }
      AppendUnsigned(out, line);
      for (int side = 0; side < 2; ++side) {
        out += side == 0 ? ": legacy '" : "' new '";
        // A side without a field shows its whole line instead.
        out.append(fields[side].text.value_or(block.Text(side, i)));
      }
      out += "' (unreadable)\n";
      ++block.tally.unreadable;
      continue;
    }
    std::string written;
    AppendFormatted(written, value.value, settings_);
    // Bytes are compared, so a LEGACY text with other spacing or digits than the written one
    // counts as differing even if it denotes the same value.
    if (written == *fields[0].text) {
      ++block.tally.same;
      continue;
    }
    ++block.tally.differ;
    AppendUnsigned(out, line);
    out += ": legacy '";
    out.append(*fields[0].text);
    out += "' new '";
    out += written;
    out += "' (value ";
    AppendShortest(out, value.value);
    const LegacyReading legacy = ReadLegacy(*fields[0].text);
    // The ulps are shown only where the legacy reading of LEGACY's text is a number and NEW's
    // value is not NaN.
    if (legacy.outcome == LegacyReading::Outcome::kNumber && !std::isnan(value.value)) {
      out += ", ";
      AppendUlps(out, UlpsBetween(legacy.value, value.value));
      out += " ulps";
    }
    out += ")\n";
  }
}

std::string CompareJob::Summary(const Tally& tally) const {
  std::string text;
  AppendUnsigned(text, tally.lines);
  text += " lines: ";
  AppendUnsigned(text, tally.same);
  text += " same, ";
  AppendUnsigned(text, tally.differ);
  text += " differ, ";
  AppendUnsigned(text, tally.unreadable);
  text += " unreadable";
  // The result reads, for example, "10 lines: 7 same, 2 differ, 1 unreadable; 2 more lines in
  // NAME". The last part appears only when the lengths differ, with "line" for a single one.
  if (moreLines_ != 0) {
    text += "; ";
    AppendUnsigned(text, moreLines_);
    text += " more line";
    if (moreLines_ != 1) text += 's';
    text += " in ";
    text += (longer_ == 0 ? legacy_ : new_).Name();
  }
  return text + "\n";
}

}  // namespace realtext_cli
