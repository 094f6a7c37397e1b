// vetsi-realtext: reads, writes and compares files of numbers as the legacy
// program read and wrote them. Statuses: 0 all well, 1 a line failed or
// differed, 2 a usage or I/O error.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "lines.h"
#include "pipeline.h"
#include "system.h"
#include "vetsi/vetsi.h"

namespace realtext_cli {
namespace {

constexpr int kOk = 0, kFailed = 1, kTrouble = 2;
constexpr const char* kName = "vetsi-realtext";
// Inputs from this size on show a progress line on a terminal.
constexpr uint64_t kLargeInput = uint64_t{64} << 20;

// The library's version, as the library that runs gives it.
std::string Version() {
  // The version is one number, major * 10000 + minor * 100 + patch, so 20304 is shown as 2.3.4.
  const int version = vetsi_version();
  return std::string(kName) + " " + std::to_string(version / 10000) + "." +
         std::to_string(version / 100 % 100) + "." + std::to_string(version % 100);
}

void Complain(const std::string& message) {
  // Every message on standard error starts with the program's name, as "vetsi-realtext: message".
  std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
}

// An input file, or standard input for "-".
class Input {
 public:
  // "-" reads standard input, which is not opened here. Any other path that cannot be opened
  // raises IoError with the path and errno's message.
  explicit Input(const std::string& path) : path_(path) {
    if (path == "-") {
      file_ = stdin;
      name_ = "(standard input)";
      return;
    }
    name_ = path;
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) throw IoError{path + ": " + std::strerror(errno)};
    // The reader has its own buffer: the stream's would be one more copy.
    std::setvbuf(file_, nullptr, _IONBF, 0);
  }
  ~Input() {
    // Standard input is never closed here.
    if (file_ != nullptr && file_ != stdin) std::fclose(file_);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  LineReader& Reader() {
    // The reader is made on first use and kept, so every call gives the same reader and its place
    // in the stream.
    if (!reader_) reader_ = std::make_unique<LineReader>(file_, name_);
    return *reader_;
  }
  // The size of a regular file; 0 for anything else.
  uint64_t Size() const {
    std::error_code error;
    // Standard input, anything that is not a regular file, and any error give 0, which adds
    // nothing to the progress total.
    if (path_ == "-" || !std::filesystem::is_regular_file(path_, error)) return 0;
    const uintmax_t size = std::filesystem::file_size(path_, error);
    return error ? 0 : size;
  }

 private:
  std::string path_, name_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<LineReader> reader_;
};

Sinks SinksFor(uint64_t totalBytes) {
  Sinks sinks;
  sinks.totalBytes = totalBytes;
  // A progress line appears only for 64 MiB or more in all, and only when standard error is a
  // terminal.
  sinks.progress = totalBytes >= kLargeInput && IsTerminal(stderr);
  return sinks;
}

// A delimiter of one byte; "\t" and "tab" name the tab.
bool ParseDelimiter(const std::string& text, char& delimiter) {
  // "\\t" is the two bytes backslash and t as typed on a command line, not a tab. Any other text
  // longer than one byte is refused.
  if (text == "\\t" || text == "tab") {
    delimiter = '\t';
  } else if (text.size() == 1) {
    delimiter = text[0];
  } else {
    return false;
  }
  return true;
}

int RunOneInputCommand(bool isRead, std::vector<std::string> paths, Settings& settings, int jobs) {
  // With no paths, standard input is read alone.
  if (paths.empty()) paths.push_back("-");
  // The file column is needed only when rows of several inputs share one output.
  settings.fileColumn = isRead && paths.size() > 1;
  // The header is written once, before the rows of all inputs.
  if (isRead) WriteAll(stdout, ReadHeader(settings));
  int status = kOk;
  for (const std::string& path : paths) {
    std::unique_ptr<Input> input;
    try {
      input = std::make_unique<Input>(path);
    } catch (const IoError& error) {
      Complain(error.message);
      status = kTrouble;
      continue;
    }
    std::unique_ptr<OneInputJob> job;
    if (isRead) {
      job = std::make_unique<ReadJob>(input->Reader(), settings);
    } else {
      job = std::make_unique<WriteJob>(input->Reader(), settings);
    }
    // Each input gets its own job, so line numbers restart at 1 in every file and each file's
    // header is passed over.
    const Tally tally = RunBlocks(*job, jobs, SinksFor(input->Size()));
    // With --differs, a differing reading fails the run just as an unreadable line does.
    const bool failed = tally.unreadable > 0 || (isRead && settings.differs && tally.differ > 0);
    // A 1 never replaces a 2 set by an earlier input, while a later failure to open turns a 1 into
    // 2.
    if (failed && status == kOk) status = kFailed;
  }
  return status;
}

int RunCompare(const std::string& legacyPath, const std::string& newPath, Settings& settings,
               int jobs) {
  // One stream cannot be read as two files in step.
  if (legacyPath == "-" && newPath == "-") {
    Complain("LEGACY and NEW cannot both be standard input");
    return kTrouble;
  }
  // Either file failing to open raises IoError, which Main reports with status 2.
  Input legacy(legacyPath), fresh(newPath);
  CompareJob job(legacy.Reader(), fresh.Reader(), settings);
  const Tally tally = RunBlocks(job, jobs, SinksFor(legacy.Size() + fresh.Size()));
  WriteAll(stdout, job.Summary(tally));
  // Files of different lengths fail the comparison even when every paired line matched.
  return tally.differ == 0 && tally.unreadable == 0 && job.SameLength() ? kOk : kFailed;
}

int Main(int argc, char** argv) {
  UseBinaryStandardStreams();
  CLI::App app{
      "Reads, writes and compares files of numbers as the legacy program read and wrote them: "
      "one number a line, or one field of a delimited line.",
      kName};
  app.set_version_flag("--version", Version());
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 when all went well, 1 when a line failed or differed, 2 on a usage or "
      "I/O error.");

  Settings settings;
  // hardware_concurrency may return 0 when unknown, so at least one thread is used.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // PositiveNumber refuses 0 on the command line, so 0 here means the option was not given.
  int column = 0, columnLegacy = 0, columnNew = 0;
  std::string delimiter = ",";
  std::vector<std::string> paths;
  std::string legacyPath, newPath;

  const auto addCommon = [&](CLI::App* command) {
    command->add_option("--column", column, "Take field N (from 1) of each line")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    command
        ->add_option("--delimiter", delimiter,
                     "The fields' delimiter, one byte (\\t or tab for a tab); with any but a "
                     "tab, fields may be quoted as in CSV")
        ->type_name("C")
        ->capture_default_str();
    command->add_flag("--header", settings.header, "Skip each input's first line");
    command->add_option("-j,--jobs", jobs, "Threads for the work (default: the number of cores)")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
  };
  const auto addFiles = [&](CLI::App* command) {
    command->add_option("FILE", paths, "Input files (default, and -: standard input)")
        ->type_name("");
  };
  const auto addWriting = [&](CLI::App* command) {
    command->add_option("--width", settings.width, "The field width of the written value")
        ->type_name("W")
        ->capture_default_str();
    command
        ->add_option("--decimals", settings.decimals,
                     "Decimals of the written value (below 0: scientific notation)")
        ->type_name("D")
        ->capture_default_str();
    command->add_flag("--legacy-read", settings.legacyRead,
                      "Read decimal values the legacy way, not correctly rounded");
  };

  CLI::App* read = app.add_subcommand(
      "read",
      "Each line's text read as the legacy program reads a number: tab-separated rows of "
      "line, double, bits, extended, ulps and text");
  addCommon(read);
  read->add_flag("--differs", settings.differs,
                 "Only the rows whose legacy reading differs from the correctly rounded one "
                 "(ulps not 0), and the failed ones");
  addFiles(read);

  CLI::App* write = app.add_subcommand(
      "write",
      "Each line's value written as the legacy program writes it; a value is a decimal text "
      "or 0x and the 16 hexadecimal digits of a double's bits");
  addCommon(write);
  addWriting(write);
  addFiles(write);

  CLI::App* compare = app.add_subcommand(
      "compare",
      "NEW's values written as the legacy program writes them, line by line against the "
      "texts of LEGACY");
  addCommon(compare);
  addWriting(compare);
  compare->add_option("--column-legacy", columnLegacy, "LEGACY's field (default: --column)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  compare->add_option("--column-new", columnNew, "NEW's field (default: --column)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  compare->add_option("LEGACY", legacyPath, "What the legacy program wrote (-: standard input)")
      ->type_name("")
      ->required();
  compare->add_option("NEW", newPath, "The new system's values (-: standard input)")
      ->type_name("")
      ->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and version end parsing with exit code 0, and app.exit prints them.
    if (error.get_exit_code() == 0) return app.exit(error);
    Complain(error.what());
    std::fprintf(stderr, "Try '%s --help'.\n", kName);
    return kTrouble;
  }
  if (!ParseDelimiter(delimiter, settings.field.delimiter)) {
    Complain("--delimiter takes one byte, or \\t or tab: '" + delimiter + "'");
    return kTrouble;
  }
  // Both sides share one delimiter; only their columns can differ.
  settings.newField.delimiter = settings.field.delimiter;
  // read and write have no --column-legacy, so for them columnLegacy stays 0 and field.column is
  // --column.
  settings.field.column = columnLegacy != 0 ? columnLegacy : column;
  settings.newField.column = columnNew != 0 ? columnNew : column;

  try {
    // require_subcommand(1) ensures exactly one command. When it is not compare, read->parsed()
    // tells read from write.
    if (compare->parsed()) return RunCompare(legacyPath, newPath, settings, jobs);
    return RunOneInputCommand(read->parsed(), paths, settings, jobs);
  } catch (const IoError& error) {
    Complain(error.message);
    return kTrouble;
  }
}

}  // namespace
}  // namespace realtext_cli

int main(int argc, char** argv) { return realtext_cli::Main(argc, argv); }
