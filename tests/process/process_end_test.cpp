// How the program ends, run as a process: the report of a fault inside the
// dialogue, the last resort on standard error, the numbered ending, the exit
// statuses, and output that cannot be written at the end.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "error_layer/real_faults.h"
#include "process/run_program.h"

namespace vetsi {
namespace {

using testing::Fd;
using testing::Launch;
using testing::Outcome;
using testing::Pipe;
using testing::RunProgram;
using testing::Signals;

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

// A last-resort text whose last write, its final line end, was not made.
std::string WithoutLastLineEnd(const std::string& text) { return text.substr(0, text.size() - 2); }

bool Matches(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

// A parent that blocked the fault signals before it started the program (the
// mask is inherited across exec): the faults must be reported all the same.
const Signals kFaultsBlocked = {{SIGSEGV, SIGBUS, SIGFPE}, {}};
const Signals kInherited[] = {{}, kFaultsBlocked};
std::string Label(const Signals& inherited) {
  return inherited.blocked.empty() ? "" : " (blocked)";
}

// The probe's access violation at 0x10, as the last resort words it.
const std::string kProbeAccessViolation =
    LastResort("EAccessViolation", "fault_probe",
               "Access violation at address " + kHex8 +
                   " in module 'fault_probe'\\. Write of address 00000010\\.");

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
      {"stack", "EStackOverflow: Stack overflow\r\n"},
  };
  for (const Signals& inherited : kInherited) {
    for (const Case& c : cases) {
      if (!testing::kStackRunsOut && std::string_view(c.fault) == "stack") continue;
      const Outcome run = RunProgram({kProbe, "guarded", c.fault}, "", {}, inherited);
      const std::string label = c.fault + Label(inherited);
      EXPECT_TRUE(Matches(run.out, c.out)) << label << ": " << run.out;
      EXPECT_EQ(run.err, "") << label;
      EXPECT_EQ(run.status, 0) << label;
    }
  }
}

TEST(Faults, OutsideEveryRegionTheLastResort) {
  struct Case {
    const char* fault;
    std::string err;
  };
  std::vector<Case> cases = {
      {"segv", kProbeAccessViolation},
      {"intdiv", LastResort("EDivByZero", "fault_probe", "Division by zero\\.")},
  };
  if (testing::kStackRunsOut) {
    cases.push_back({"stack", LastResort("EStackOverflow", "fault_probe", "Stack overflow\\.")});
  }
  for (const Signals& inherited : kInherited) {
    for (const Case& c : cases) {
      const Outcome run = RunProgram({kProbe, "unguarded", c.fault}, "", {}, inherited);
      const std::string label = c.fault + Label(inherited);
      EXPECT_EQ(run.out, "") << label;
      EXPECT_TRUE(Matches(run.err, c.err)) << label << ": " << run.err;
      EXPECT_EQ(run.status, 1) << label;
    }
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
// never by a signal, also where the parent blocked the fault signals. A last
// resort whose dialogue got as far as its report reports the error it was
// given ("abc 1e400": the pending invalid input).
TEST(Faults, EveryStackSizeEndsWithAReport) {
  if (!testing::kStackRunsOut) GTEST_SKIP() << "frames live off the stack";
  const std::string invalidInput = kPrompt + "EInOutError: Invalid numeric input\r\n";
  const std::string stackReport = kPrompt + "EStackOverflow: Stack overflow\r\n";
  const std::string anyLastResort = LastResort("E[A-Za-z]+", "fault_probe", "[^\r\n]*");
  for (int size = 1024; size <= 6144; size += 128) {
    for (const std::string input : {"abc 5\r\n", "abc 1e400\r\n"}) {
      for (const Signals& inherited : kInherited) {
        const Outcome run =
            RunProgram({kProbe, "stack", std::to_string(size)}, input, {}, inherited);
        const std::string where =
            std::to_string(size) + " bytes" + Label(inherited) + ", " + input + ": ";
        if (run.status == 0) {
          EXPECT_TRUE(run.out == invalidInput || run.out == stackReport) << where << run.out;
          EXPECT_EQ(run.err, "") << where;
        } else if (run.status == 1) {
          EXPECT_TRUE(Matches(run.err, anyLastResort)) << where << run.err;
          if (run.out == kOverflow) {
            EXPECT_TRUE(Matches(
                run.err, LastResort("EInOutError", "fault_probe", "Invalid numeric input\\.")))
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
}

// Where /proc is not mounted the program's path cannot be read; the name it
// was started by stands in, so that the text never names an empty module.
TEST(Faults, WithoutProcTheModuleStillHasAName) {
  const Outcome run = RunProgram({kProbe, "no-proc", "segv"}, "");
  EXPECT_TRUE(Matches(run.err, kProbeAccessViolation)) << run.err;
  EXPECT_EQ(run.status, 1);
}

// Faults that strace injects at a chosen system call (after the call has
// run). A fault while the fault handlers are installed comes before the error
// layer: a numbered ending. A fault while the last resort reports a fault (at
// its write to standard error) ends at once with the numbered ending of the
// second fault. A fault while a numbered ending writes its text ends at once
// with the first ending's number, without a second text. A fault while the
// last resort reports another error is reported in its place.
TEST(Faults, InjectedDuringStartUpAndInsideTheEndings) {
  // The sanitizer's runtime makes system calls of its own before the program's
  // and takes over the fault signals: the counts would not meet the program.
  if (testing::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's runtime takes the faults";
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is missing or may not trace";
  }
  const std::string runtime216 = "Runtime error 216 at " + kHex8;
  struct Case {
    const char* inject;
    std::vector<std::string> args;
    const char* input;
    std::string out, err;
    int status;
  };
  const Case cases[] = {
      {"rt_sigaction:signal=SIGSEGV:when=1",
       {kProbe, "guarded", "none"},
       "",
       runtime216 + "\r\n",
       "",
       216},
      {"write:signal=SIGSEGV:when=1",
       {kProbe, "unguarded", "segv"},
       "",
       runtime216 + "\r\n",
       "Exception EAccessViolation [^\r\n]*\r\n[^\r\n]*\r\n",
       216},
      {"write:signal=SIGSEGV:when=1", {kProbe, "no-layer", "segv"}, "xy", runtime216, "", 216},
      {"write:signal=SIGSEGV:when=2",
       {kProgram},
       "abc 1e400\r\n",
       kOverflow,
       WithoutLastLineEnd(LastResort("EInOutError", "vetsi", "Invalid numeric input\\.")) +
           LastResort("EAccessViolation", "vetsi", "[^\r\n]*"),
       1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {
        "/bin/sh", "-c",
        std::string("exec strace -o /dev/null -e inject=") + c.inject + " \"$0\" \"$@\""};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = RunProgram(args, c.input);
    const std::string label = c.inject + (" " + c.args.back());
    EXPECT_TRUE(Matches(run.out, c.out)) << label << ": " << run.out;
    EXPECT_TRUE(Matches(run.err, c.err)) << label << ": " << run.err;
    EXPECT_EQ(run.status, c.status) << label;
  }
}

// A real fault (the probe's n-th write faults once it has handed over its
// bytes) at each step of the endings: the write-out of standard output, the
// text on standard error and its last line end, the numbered ending's text
// and its line end. The bounds are those of the injected faults above.
TEST(Faults, ARealFaultAtEachStepOfTheEndings) {
  const std::string runtime216 = "Runtime error 216 at " + kHex8;
  const std::string invalidInput =
      LastResort("EInOutError", "fault_probe", "Invalid numeric input\\.");
  struct Case {
    const char* where;
    const char* fault;
    const char* write;
    const char* input;
    std::string out, err;
    int status;
  };
  const Case cases[] = {
      // A normal run's write-out at the end.
      {"dialogue", "-", "1", "3 5\r\n\r\n", kPrompt + "vetsi je:    5\\.000\r\n",
       kProbeAccessViolation, 1},
      // The last resort for an error of the report: the fault is reported
      // instead, at any step.
      {"dialogue", "-", "1", "abc 1e400\r\n", kOverflow, kProbeAccessViolation, 1},
      {"dialogue", "-", "2", "abc 1e400\r\n", kOverflow,
       WithoutLastLineEnd(invalidInput) + kProbeAccessViolation, 1},
      {"dialogue", "-", "3", "abc 1e400\r\n", kOverflow, invalidInput + kProbeAccessViolation, 1},
      // The last resort for a fault: the numbered ending of the second.
      {"unguarded", "segv", "1", "", runtime216 + "\r\n", WithoutLastLineEnd(kProbeAccessViolation),
       216},
      {"unguarded", "segv", "2", "", runtime216 + "\r\n", kProbeAccessViolation, 216},
      // The numbered ending: its text once, its number.
      {"no-layer", "segv", "1", "xy", runtime216, "", 216},
      {"no-layer", "segv", "2", "xy", runtime216 + "\r\n", "", 216},
      {"no-layer", "intdiv", "1", "xy", "Runtime error 200 at " + kHex8, "", 200},
  };
  for (const Case& c : cases) {
    const Outcome run = RunProgram({kProbe, c.where, c.fault, c.write}, c.input);
    const std::string label = std::string(c.where) + " " + c.fault + ", write " + c.write;
    EXPECT_TRUE(Matches(run.out, c.out)) << label << ": " << run.out;
    EXPECT_TRUE(Matches(run.err, c.err)) << label << ": " << run.err;
    EXPECT_EQ(run.status, c.status) << label;
  }
}

// A fault signal that another process sends is no fault of the program's: a
// parent that ignores them has them ignored, and the dialogue goes on; with
// the default action the program ends by the signal, without a report.
TEST(Faults, SignalsThatAnotherProcessSends) {
  // The sanitizer's runtime takes the fault signals before the program does:
  // what the program inherited is then the runtime's handler.
  if (testing::kAddressSanitizer) GTEST_SKIP() << "the sanitizer's runtime takes the faults";
  const std::vector<int> faultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
  for (const bool ignored : {true, false}) {
    Pipe in, out, err;
    Fd peek(fcntl(in.read.fd, F_DUPFD_CLOEXEC, 3));
    Launch launch{{kProgram}, in.read.fd, out.write.fd, err.write.fd};
    if (ignored) launch.signals.ignored = faultSignals;
    const pid_t pid = testing::Start(launch);
    in.read.Close();
    out.write.Close();
    err.write.Close();
    // Once the first line has been taken, the program is in its dialogue.
    ASSERT_EQ(write(in.write.fd, "3 5\r\n", 5), 5);
    int waiting = 1;
    for (int i = 0; i < 5000 && waiting > 0; ++i) {
      ioctl(peek.fd, FIONREAD, &waiting);
      usleep(1000);
    }
    ASSERT_EQ(waiting, 0) << "the program did not read";
    for (const int signo : ignored ? faultSignals : std::vector<int>{SIGSEGV}) kill(pid, signo);
    // A signal is delivered before kill returns only to the caller itself.
    usleep(50000);
    (void)!write(in.write.fd, "\r\n", 2);
    in.write.Close();
    const std::string output = testing::ReadAll(out.read.fd);
    EXPECT_EQ(testing::ReadAll(err.read.fd), "") << ignored;
    if (ignored) {
      EXPECT_EQ(output, kPrompt + "vetsi je:    5.000\r\n");
      EXPECT_EQ(testing::Finish(pid), 0);
    } else {
      EXPECT_EQ(testing::Finish(pid), 128 + SIGSEGV);
    }
  }
}

// Where the system refuses to ignore SIGPIPE and SIGXFSZ, they are blocked: a
// write to a pipe whose reader has gone, or past the file-size limit, still
// ends in its status, not in the signal.
TEST(EndOfRun, WritesEndInAStatusWhereTheirSignalsCannotBeIgnored) {
  const Outcome gone =
      RunProgram({kProbe, "no-ignore", "-"}, "3 5\r\n\r\n", {.outputReaderGone = true});
  EXPECT_EQ(gone.err, "");
  EXPECT_EQ(gone.status, 0);
  const std::string path = testing::TempFile();
  Fd file(open(path.c_str(), O_WRONLY | O_CLOEXEC));
  unlink(path.c_str());
  Pipe in, err;
  Launch launch{{kProbe, "no-ignore", "-"}, in.read.fd, file.fd, err.write.fd};
  launch.noFileSize = true;
  const pid_t pid = testing::Start(launch);
  in.read.Close();
  err.write.Close();
  ASSERT_EQ(write(in.write.fd, "3 5\r\n\r\n", 7), 7);
  in.write.Close();
  EXPECT_TRUE(Matches(testing::ReadAll(err.read.fd),
                      LastResort("EInOutError", "fault_probe", "I/O error 223\\.")));
  EXPECT_EQ(testing::Finish(pid), 1);
}

// An error with no raise address of its own (here an exception of no kind of
// the program's) is shown at the address of the code that reports it.
TEST(LastResort, AnErrorWithoutAnAddressIsShownWhereItIsReported) {
  const Outcome run = RunProgram({kProbe, "unguarded", "foreign"}, "");
  EXPECT_TRUE(Matches(run.err, LastResort("TObject", "fault_probe", "")));
  EXPECT_EQ(run.err.find(" at 00000000."), std::string::npos) << run.err;
  EXPECT_EQ(run.status, 1);
}

// Without the error layer no object can be made: a numbered ending on
// standard output, its number the exit status.
TEST(Faults, WithoutTheLayerANumberedEnding) {
  struct Case {
    const char* where;
    const char* fault;
    int number;
    bool text = true;
  };
  // An error with no address of its own is shown at the code that reports
  // it; only a fault at the null address itself writes no text.
  for (const Case& c :
       {Case{"no-layer", "intdiv", 200}, Case{"no-layer", "segv", 216},
        Case{"no-layer", "oom", 203}, Case{"start", "oom", 203}, Case{"no-layer", "foreign", 217},
        Case{"no-layer", "null-call", 216, false}}) {
    // The no-layer probe reads one byte, and faults in the give-back of the other.
    const Outcome run = RunProgram({kProbe, c.where, c.fault}, "xy");
    const std::string text = "Runtime error " + std::to_string(c.number) + " at " + kHex8 + "\r\n";
    EXPECT_TRUE(Matches(run.out, c.text ? text : ""))
        << c.where << " " << c.fault << ": " << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.number);
  }
}

}  // namespace
}  // namespace vetsi
