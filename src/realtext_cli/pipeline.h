// The lines of a run in blocks: one thread reads them in order, any number of
// threads turn blocks into output, and the output is written in the order of
// the input, so that it is the same bytes whatever the number of threads.
// Memory holds a few blocks at a time, whatever the input's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lines.h"

namespace realtext_cli {

// The counts of a run; the command decides what each means.
struct Tally {
  uint64_t lines = 0;       // lines (or pairs of lines) taken
  uint64_t same = 0;        // compare: written as the legacy text
  uint64_t differ = 0;      // lines that differ (read: whose ulps are not 0)
  uint64_t unreadable = 0;  // lines with no value
  Tally& operator+=(const Tally& other);
};

// Lines of one input (side 0), or of two read in step (sides 0 and 1).
struct Block {
  static constexpr size_t kMostLines = 4096;
  static constexpr size_t kMostBytes = 256 * 1024;

  struct Line {
    size_t begin = 0, length = 0;
    bool tooLong = false;
  };
  uint64_t firstLine = 0;  // the number of its first line, from 1
  std::string bytes[2];
  std::vector<Line> lines[2];

  std::string out, err;
  Tally tally;

  std::string_view Text(int side, size_t index) const {
    const Line& line = lines[side][index];
    return std::string_view(bytes[side]).substr(line.begin, line.length);
  }
  // Appends the reader's next line to `side`; false at the end.
  bool Take(LineReader& reader, int side);
  bool Full() const {
    return lines[0].size() >= kMostLines || bytes[0].size() + bytes[1].size() >= kMostBytes;
  }
};

// One command's work: Fill runs on the reading thread, Process on any.
class Job {
 public:
  virtual ~Job() = default;
  // The next lines; false when there are none.
  virtual bool Fill(Block& block) = 0;
  virtual void Process(Block& block) const = 0;
  // Bytes read so far, for the progress line.
  virtual uint64_t BytesRead() const = 0;
};

// Where the blocks' output goes, with the progress line on a terminal for an
// input of `totalBytes` (0: unknown or small, no progress line).
struct Sinks {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool progress = false;
  uint64_t totalBytes = 0;
};

// Runs `job` to its end with `threads` threads; returns the sum of the
// blocks' tallies. Throws IoError when the output cannot be written.
Tally RunBlocks(Job& job, int threads, const Sinks& sinks);

// Writes all of `text`, or throws IoError.
void WriteAll(std::FILE* stream, std::string_view text);

}  // namespace realtext_cli
