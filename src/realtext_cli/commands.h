// The three commands as jobs of the pipeline: what each makes of its lines.
#pragma once

#include <cstdint>
#include <string>

#include "lines.h"
#include "pipeline.h"

namespace realtext_cli {

struct Settings {
  FieldChoice field;        // read and write; compare's LEGACY
  FieldChoice newField;     // compare's NEW
  bool header = false;      // skip each input's first line
  bool differs = false;     // read: only the rows whose ulps are not 0
  bool legacyRead = false;  // write, compare: decimal values read the legacy way
  int width = 8;
  int decimals = 3;
  bool fileColumn = false;  // read: rows start with the input's name
};

// The header line of `read`'s output.
std::string ReadHeader(const Settings& settings);

// Lines of one input, in blocks, with the header line passed over.
class OneInputJob : public Job {
 public:
  OneInputJob(LineReader& reader, const Settings& settings)
      : reader_(reader), settings_(settings) {}
  bool Fill(Block& block) override;
  uint64_t BytesRead() const override { return reader_.BytesRead(); }

 protected:
  // "NAME:LINE: message\n" on the block's standard error.
  void Report(Block& block, uint64_t line, const std::string& message) const;

  LineReader& reader_;
  const Settings& settings_;

 private:
  uint64_t nextLine_ = 1;
};

// `read`: each line's legacy reading, as a row of tab-separated columns.
class ReadJob : public OneInputJob {
 public:
  using OneInputJob::OneInputJob;
  void Process(Block& block) const override;
};

// `write`: each line's value as the program writes it.
class WriteJob : public OneInputJob {
 public:
  using OneInputJob::OneInputJob;
  void Process(Block& block) const override;
};

// `compare`: the lines of LEGACY and NEW in step; NEW written as the program
// writes it against LEGACY's text.
class CompareJob : public Job {
 public:
  CompareJob(LineReader& legacy, LineReader& fresh, const Settings& settings)
      : legacy_(legacy), new_(fresh), settings_(settings) {}
  bool Fill(Block& block) override;
  void Process(Block& block) const override;
  uint64_t BytesRead() const override { return legacy_.BytesRead() + new_.BytesRead(); }

  // Whether the files have as many lines as each other.
  bool SameLength() const { return moreLines_ == 0; }
  // The summary line, for the run's tally.
  std::string Summary(const Tally& tally) const;

 private:
  LineReader& legacy_;
  LineReader& new_;
  const Settings& settings_;
  uint64_t nextLine_ = 1;
  bool ended_ = false;
  uint64_t moreLines_ = 0;  // lines of the longer file past the other's end
  int longer_ = 0;          // which: 0 LEGACY, 1 NEW
};

}  // namespace realtext_cli
