// The manual page holds facts about the program that nothing else checks: the
// exit statuses of its EXIT STATUS section are held against real runs of each
// ending it names, and the page must pass groff without a warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "process/run_program.h"

namespace vetsi {
namespace {

using testing::Fd;
using testing::Launch;
using testing::Outcome;
using testing::Pipe;
using testing::RunProgram;

const std::string kProgram = VETSI_PROGRAM;
const std::string kProbe = FAULT_PROBE;

// One entry of EXIT STATUS: its tag (a status, or a word for a status that
// the run names) and its text, with the macros' names taken out.
struct Entry {
  std::string tag;
  std::string text;
};

// A request line ".B 0" or ".BR DIAGNOSTICS )," without its request name.
std::string WithoutRequest(const std::string& line) {
  if (line.empty() || line[0] != '.') return line;
  const size_t space = line.find(' ');
  return space == std::string::npos ? "" : line.substr(space + 1);
}

std::vector<Entry> ExitStatusEntries(const std::string& page) {
  std::istringstream lines(page);
  std::vector<Entry> entries;
  std::string line;
  bool inSection = false, tagNext = false;
  while (std::getline(lines, line)) {
    if (line.starts_with(".SH")) {
      inSection = line == ".SH EXIT STATUS" || line == ".SH \"EXIT STATUS\"";
    } else if (inSection && line == ".TP") {
      entries.emplace_back();
      tagNext = true;
    } else if (inSection && !entries.empty()) {
      std::string& field = tagNext ? entries.back().tag : entries.back().text;
      if (!field.empty()) field += ' ';
      field += WithoutRequest(line);
      tagNext = false;
    }
  }
  return entries;
}

// A run that ends in a way the page describes.
struct Ending {
  const char* phrase;  // words of the entry that names this ending
  Outcome (*run)();
};

Outcome Dialogue(const std::string& input, testing::Streams streams = {}) {
  return RunProgram({kProgram}, input, streams);
}

Outcome Probe(const char* where, const char* fault) {
  return RunProgram({kProbe, where, fault}, "");
}

// The probe's run with its `write`-th write faulting once it has handed over
// its bytes.
Outcome ProbeFaultingAt(const char* where, const char* fault, const char* write,
                        const std::string& input) {
  return RunProgram({kProbe, where, fault, write}, input);
}

// A normal dialogue read from a file, with standard output `out` (-1: closed)
// and, with `noFileSize`, a file-size limit of 0.
Outcome FromAFile(int out, bool noFileSize) {
  const std::string path = testing::TempFile("3 5\r\n\r\n");
  Fd input(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  unlink(path.c_str());
  Pipe err;
  Launch launch{{kProgram}, input.fd, out, err.write.fd};
  launch.noFileSize = noFileSize;
  const pid_t pid = testing::Start(launch);
  err.write.Close();
  Outcome outcome;
  outcome.err = testing::ReadAll(err.read.fd);
  outcome.status = testing::Finish(pid);
  return outcome;
}

Outcome IntoAFileBeyondTheSizeLimit() {
  const std::string path = testing::TempFile();
  Fd file(open(path.c_str(), O_WRONLY | O_CLOEXEC));
  unlink(path.c_str());
  return FromAFile(file.fd, true);
}

const Ending kEndings[] = {
    {"normal end", [] { return Dialogue("3 5\r\n\r\n"); }},
    {"error reported on the prompt's line", [] { return Dialogue("abc 5\r\n"); }},
    {"pipe whose reader has gone",
     [] { return Dialogue("3 5\r\n\r\n", {.outputReaderGone = true}); }},
    {"while the report on the prompt's line was being written",
     [] { return Dialogue("abc 1e400\r\n"); }},
    {"standard output is closed", [] { return FromAFile(-1, false); }},
    {"file-size limit", IntoAFileBeyondTheSizeLimit},
    {"fault outside the dialogue", [] { return Probe("unguarded", "intdiv"); }},
    {"no error object can be made", [] { return Probe("start", "oom"); }},
    // The write of the report to standard error faults.
    {"while the last resort reports another error",
     [] { return ProbeFaultingAt("dialogue", "-", "2", "abc 1e400\r\n"); }},
    {"while the last resort reports a fault",
     [] { return ProbeFaultingAt("unguarded", "segv", "1", ""); }},
};

// The status an entry states for a run: its tag when that is a number;
// otherwise the run-time error number that the run writes, or 255 above 255.
int StatedStatus(const Entry& entry, const Outcome& run) {
  if (std::regex_match(entry.tag, std::regex("[0-9]+"))) return std::stoi(entry.tag);
  std::smatch number;
  if (!std::regex_match(run.out, number,
                        std::regex("Runtime error *([0-9]+) at [0-9A-F]{8}\r\n"))) {
    ADD_FAILURE() << "no run-time error text: " << run.out;
    return -1;
  }
  const int stated = std::stoi(number[1]);
  return stated > 0 && stated <= 255 ? stated : 255;
}

TEST(ManualPage, ExitStatusesAreThoseOfRealRuns) {
  const std::vector<Entry> entries = ExitStatusEntries(testing::FileContent(MANUAL_PAGE));
  ASSERT_GE(entries.size(), 3u);
  std::vector<int> runsPerEntry(entries.size(), 0);
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.phrase);
    std::vector<size_t> naming;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].text.find(ending.phrase) != std::string::npos) naming.push_back(i);
    }
    ASSERT_EQ(naming.size(), 1u) << "entries naming the ending";
    const Entry& entry = entries[naming[0]];
    const Outcome run = ending.run();
    EXPECT_EQ(run.status, StatedStatus(entry, run)) << entry.tag << ": " << entry.text;
    ++runsPerEntry[naming[0]];
  }
  // An entry no run checks would state a status on no evidence.
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_GT(runsPerEntry[i], 0) << "no run for the entry " << entries[i].tag;
  }
}

TEST(ManualPage, GroffFindsNothingToWarnAbout) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff not found";
  const std::string command = std::string("groff -man -ww -z ") + MANUAL_PAGE + " 2>&1";
  FILE* groff = popen(command.c_str(), "r");
  ASSERT_NE(groff, nullptr);
  std::string warnings;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, groff)) warnings.append(buffer, n);
  EXPECT_EQ(pclose(groff), 0);
  EXPECT_EQ(warnings, "");
}

}  // namespace
}  // namespace vetsi
