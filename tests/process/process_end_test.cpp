// How the program ends, run as a process: the report of a fault inside the
// dialogue, the last resort on standard error, the numbered ending, the exit
// statuses, and output that cannot be written at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "error_layer/real_faults.h"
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
const std::string kPrompt = "Zadej 2 cisla: ";
const std::string kOverflow = kPrompt + "EOverflow: Floating point overflow\r\n";
// A module-relative or absolute address as the texts show it.
const std::string kHex8 = "[0-9A-F]{8}";

// The last-resort text for an error of `kind` with `message`.
std::string LastResort(const std::string& kind, const std::string& module,
                       const std::string& message) {
  return "Exception " + kind + " in module " + module + " at " + kHex8 + "\\.\r\n" + message +
         "\r\n\r\n";
}

bool Matches(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

// A number too large for a double ends the dialogue at its store, without
// reading another line: standard input stays open, and the program must not
// wait for it.
TEST(Overflow, ReportedAtTheStoreWithoutReadingOn) {
  for (const char* input : {"1e400 1\r\n", "1 1e400\r\n", "-1e400 1\r\n", "1e4932 1\r\n",
                            "1e4933 1\r\n", "1e5000 1\r\n", "1e400\r\n"}) {
    const Outcome run = RunProgram({kProgram}, input, {.keepInputOpen = true});
    EXPECT_EQ(run.out, kOverflow) << input;
    EXPECT_EQ(run.err, "") << input;
    EXPECT_EQ(run.status, 0) << input;
  }
}

TEST(Overflow, BeyondTheScalingAnInfinityAndBelowAZero) {
  struct Case {
    const char* input;
    std::string out;
  };
  for (const Case& c : {Case{"1e6000 1\r\n\r\n", kPrompt + "vetsi je:     +Inf\r\n"},
                        Case{"1e-400 1\r\n\r\n", kPrompt + "vetsi je:    1.000\r\n"},
                        Case{"1e-5000 1\r\n\r\n", kPrompt + "vetsi je:    1.000\r\n"}}) {
    const Outcome run = RunProgram({kProgram}, c.input);
    EXPECT_EQ(run.out, c.out) << c.input;
    EXPECT_EQ(run.status, 0) << c.input;
  }
}

// The report of "abc 1e400" raises the pending "Invalid numeric input", which
// leaves the dialogue for the last resort.
TEST(LastResort, AnErrorOfTheReportGoesToStandardError) {
  const Outcome run = RunProgram({kProgram}, "abc 1e400\r\n");
  EXPECT_EQ(run.out, kOverflow);
  EXPECT_TRUE(Matches(run.err, LastResort("EInOutError", "vetsi", "Invalid numeric input\\.")))
      << run.err;
  EXPECT_EQ(run.status, 1);
}

// With standard output a file, its bytes are in the file before the last
// resort writes: the file holds them when standard error shows its first byte.
TEST(LastResort, StandardOutputIsWrittenOutFirst) {
  const std::string path = testing::TempFile();
  Fd file(open(path.c_str(), O_WRONLY | O_CLOEXEC));
  Pipe in, err;
  const pid_t pid = testing::Start({{kProgram}, in.read.fd, file.fd, err.write.fd});
  in.read.Close();
  err.write.Close();
  file.Close();
  ASSERT_EQ(write(in.write.fd, "abc 1e400\r\n", 11), 11);
  in.write.Close();
  char first;
  ASSERT_EQ(read(err.read.fd, &first, 1), 1);
  EXPECT_EQ(testing::FileContent(path), kOverflow);
  const std::string err_rest = first + testing::ReadAll(err.read.fd);
  EXPECT_TRUE(Matches(err_rest, LastResort("EInOutError", "vetsi", "Invalid numeric input\\.")));
  EXPECT_EQ(testing::Finish(pid), 1);
  unlink(path.c_str());
}

// Standard output closed: nothing can be written or read; the report of the
// report's failure goes to standard error. Standard input (a file) is never
// read.
TEST(LastResort, StandardOutputClosed) {
  const std::string path = testing::TempFile("3 5\r\n\r\n");
  Fd input(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  Pipe err;
  const pid_t pid = testing::Start({{kProgram}, input.fd, -1, err.write.fd});
  err.write.Close();
  EXPECT_TRUE(Matches(testing::ReadAll(err.read.fd),
                      LastResort("EInOutError", "vetsi", "I/O error 105\\.")));
  EXPECT_EQ(testing::Finish(pid), 1);
  EXPECT_EQ(lseek(input.fd, 0, SEEK_CUR), 0) << "standard input was read";
  unlink(path.c_str());
  // And with standard error closed as well: nothing anywhere, still status 1.
  EXPECT_EQ(testing::Finish(testing::Start({{kProgram}, input.fd, -1, -1})), 1);
}

// A reader that has gone wanted nothing more: the lost output is no failure.
TEST(EndOfRun, PipeWithoutReaderStaysSilent) {
  const Outcome run = RunProgram({kProgram}, "3 5\r\n\r\n", {.outputReaderGone = true});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// A file that refuses the bytes at the end (the file-size limit is 0): the run
// must not report success with its output lost. After the pipe with a gone
// reader, the one refusal written out "abc 1e400" reports instead of its error.
TEST(EndOfRun, OutputRefusedAtTheEndIsAFailure) {
  const std::string path = testing::TempFile();
  Fd file(open(path.c_str(), O_WRONLY | O_CLOEXEC));
  Pipe in, err;
  Launch launch{{kProgram}, in.read.fd, file.fd, err.write.fd};
  launch.noFileSize = true;
  const pid_t pid = testing::Start(launch);
  in.read.Close();
  err.write.Close();
  file.Close();
  ASSERT_EQ(write(in.write.fd, "3 5\r\n\r\n", 7), 7);
  in.write.Close();
  EXPECT_TRUE(Matches(testing::ReadAll(err.read.fd),
                      LastResort("EInOutError", "vetsi", "I/O error 223\\.")));
  EXPECT_EQ(testing::Finish(pid), 1);
  EXPECT_EQ(testing::FileContent(path), "");
  unlink(path.c_str());
}

TEST(LastResort, TheReportsOwnWriteOutFailingIsReportedInstead) {
  const Outcome run = RunProgram({kProgram}, "abc 1e400\r\n", {.outputReaderGone = true});
  EXPECT_TRUE(Matches(run.err, LastResort("EInOutError", "vetsi", "I/O error 232\\."))) << run.err;
  EXPECT_EQ(run.status, 1);
}

// Faults no input reaches, through the probe.
TEST(Faults, InsideTheDialoguesRegionTheyAreReported) {
  struct Case {
    const char* fault;
    std::string out;
  };
  const Case cases[] = {
      {"segv", "EAccessViolation: Access violation at address " + kHex8 +
                   " in module 'fault_probe'\\. Write of address 00000010\r\n"},
      {"intdiv", "EDivByZero: Division by zero\r\n"},
      {"oom", "EOutOfMemory: Out of memory\r\n"},
      // Reporting an exhausted memory needs no memory.
      {"exhausted", "EOutOfMemory: Out of memory\r\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunProgram({kProbe, "guarded", c.fault}, "");
    EXPECT_TRUE(Matches(run.out, c.out)) << c.fault << ": " << run.out;
    EXPECT_EQ(run.err, "") << c.fault;
    EXPECT_EQ(run.status, 0) << c.fault;
  }
}

TEST(Faults, OutsideEveryRegionTheLastResort) {
  struct Case {
    const char* fault;
    std::string err;
  };
  std::vector<Case> cases = {
      {"segv", LastResort("EAccessViolation", "fault_probe",
                          "Access violation at address " + kHex8 +
                              " in module 'fault_probe'\\. Write of address 00000010\\.")},
      {"intdiv", LastResort("EDivByZero", "fault_probe", "Division by zero\\.")},
  };
  if (testing::kStackRunsOut) {
    cases.push_back({"stack", LastResort("EStackOverflow", "fault_probe", "Stack overflow\\.")});
  }
  for (const Case& c : cases) {
    const Outcome run = RunProgram({kProbe, "unguarded", c.fault}, "");
    EXPECT_EQ(run.out, "") << c.fault;
    EXPECT_TRUE(Matches(run.err, c.err)) << c.fault << ": " << run.err;
    EXPECT_EQ(run.status, 1) << c.fault;
  }
}

// Going back into the region from a fault inside a throw (here in a cleanup
// while the exception is in flight) or inside the C library's allocator would
// leave their state half changed: such a fault is reported by the last resort
// instead, which takes no memory: the report stands with every allocation
// failing.
TEST(Faults, WhereResumingIsUnsoundTheLastResort) {
  const std::string accessViolation = "Access violation at address " + kHex8 +
                                      " in module 'fault_probe'\\. (Write|Read) of address " +
                                      kHex8 + "\\.";
  struct Case {
    const char* where;
    const char* fault;
  };
  for (const Case& c : {Case{"guarded", "unwinding"}, Case{"guarded", "allocator"},
                        Case{"unguarded", "segv-no-memory"}}) {
    if (testing::kAddressSanitizer && std::string_view(c.fault) == "allocator") continue;
    const Outcome run = RunProgram({kProbe, c.where, c.fault}, "");
    EXPECT_EQ(run.out, "") << c.fault;
    EXPECT_TRUE(Matches(run.err, LastResort("EAccessViolation", "fault_probe", accessViolation)))
        << c.fault << ": " << run.err;
    EXPECT_EQ(run.status, 1) << c.fault;
  }
}

// The whole program on every stack size from one that its start-up does not
// fit to one that it fits with room to spare, so that the stack runs out at
// every depth: in the dialogue, in the unwinder's first throw, inside the
// allocator, in the reports. Every run ends with a report and its status,
// never by a signal. A last resort whose dialogue got as far as its report
// reports the error it was given ("abc 1e400": the pending invalid input).
TEST(Faults, EveryStackSizeEndsWithAReport) {
  if (!testing::kStackRunsOut) GTEST_SKIP() << "frames live off the stack";
  const std::string invalidInput = kPrompt + "EInOutError: Invalid numeric input\r\n";
  const std::string stackReport = kPrompt + "EStackOverflow: Stack overflow\r\n";
  const std::string anyLastResort = LastResort("E[A-Za-z]+", "fault_probe", "[^\r\n]*");
  for (int size = 1024; size <= 6144; size += 128) {
    for (const std::string input : {"abc 5\r\n", "abc 1e400\r\n"}) {
      const Outcome run = RunProgram({kProbe, "stack", std::to_string(size)}, input);
      const std::string where = std::to_string(size) + " bytes, " + input + ": ";
      if (run.status == 0) {
        EXPECT_TRUE(run.out == invalidInput || run.out == stackReport) << where << run.out;
        EXPECT_EQ(run.err, "") << where;
      } else if (run.status == 1) {
        EXPECT_TRUE(Matches(run.err, anyLastResort)) << where << run.err;
        if (run.out == kOverflow) {
          EXPECT_TRUE(Matches(run.err,
                              LastResort("EInOutError", "fault_probe", "Invalid numeric input\\.")))
              << where << run.err;
        }
      } else {
        // Before the error layer is in place: the numbered ending.
        EXPECT_EQ(run.status, 202) << where << run.out << run.err;
        EXPECT_TRUE(Matches(run.out, "Runtime error 202 at " + kHex8 + "\r\n")) << where;
      }
    }
  }
}

// Where /proc is not mounted the program's path cannot be read; the name it
// was started by stands in, so that the text never names an empty module.
TEST(Faults, WithoutProcTheModuleStillHasAName) {
  const Outcome run = RunProgram({kProbe, "no-proc", "segv"}, "");
  EXPECT_TRUE(Matches(run.err, LastResort("EAccessViolation", "fault_probe",
                                          "Access violation at address " + kHex8 +
                                              " in module 'fault_probe'\\. Write of address "
                                              "00000010\\.")))
      << run.err;
  EXPECT_EQ(run.status, 1);
}

// Faults that strace injects at a chosen system call. A fault while the fault
// handlers are installed comes before the error layer: a numbered ending. A
// fault inside the last resort (at its write to standard error) ends at once
// with the numbered ending of the second fault.
TEST(Faults, InjectedDuringStartUpAndInsideTheLastResort) {
  // The sanitizer's runtime makes system calls of its own before the program's
  // and takes over the fault signals: the counts would not meet the program.
  if (testing::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's runtime takes the faults";
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is missing or may not trace";
  }
  struct Case {
    const char* inject;
    const char* where;
    const char* fault;
  };
  for (const Case& c : {Case{"rt_sigaction:signal=SIGSEGV:when=1", "guarded", "none"},
                        Case{"write:signal=SIGSEGV:when=1", "unguarded", "segv"}}) {
    const Outcome run = RunProgram(
        {"/bin/sh", "-c",
         std::string("exec strace -o /dev/null -e inject=") + c.inject + " \"$0\" \"$@\"", kProbe,
         c.where, c.fault},
        "");
    EXPECT_TRUE(Matches(run.out, "Runtime error 216 at " + kHex8 + "\r\n"))
        << c.inject << ": " << run.out << run.err;
    EXPECT_EQ(run.status, 216) << c.inject;
  }
}

// Without the error layer no object can be made: a numbered ending on
// standard output, its number the exit status.
TEST(Faults, WithoutTheLayerANumberedEnding) {
  struct Case {
    const char* where;
    const char* fault;
    int number;
  };
  for (const Case& c : {Case{"no-layer", "intdiv", 200}, Case{"no-layer", "segv", 216},
                        Case{"no-layer", "oom", 203}, Case{"start", "oom", 203}}) {
    const Outcome run = RunProgram({kProbe, c.where, c.fault}, "");
    EXPECT_TRUE(
        Matches(run.out, "Runtime error " + std::to_string(c.number) + " at " + kHex8 + "\r\n"))
        << c.where << " " << c.fault << ": " << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.number);
  }
}

}  // namespace
}  // namespace vetsi
