// vetsi-realtext run as a process: its statuses and messages, standard input,
// the compare report, and the same output with one thread and with two.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "process/run_program.h"
#include "vetsi/version.h"

namespace {

using vetsi::testing::Outcome;

// The program every RunTool call starts, placed in front of the given arguments as their first
// element.
const std::string kTool = VETSI_REALTEXT_TOOL;

// Runs the tool with the given arguments and feeds input to its standard input; the Outcome gives
// back standard output, standard error and the exit status, which the tests below compare whole or
// by prefix.
Outcome RunTool(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), kTool);
  return vetsi::testing::RunProgram(args, input);
}

// Writes content to a new temporary file and returns its path, which the tests pass as an argument
// and which then appears in the tool's messages and reports.
std::string File(const std::string& content) { return vetsi::testing::TempFile(content); }

// The header row that read prints first: six tab-separated columns. With several inputs a leading
// file column comes before it.
const std::string kHeader = "line\tdouble\tbits\textended\tulps\ttext\n";

TEST(RealtextCliProcess, CompareReportsDifferencesUnreadableAndMissingLines) {
  // What the legacy program printed (CR LF line ends), and the new values.
  const std::string legacy = File(
      "   1.000\r\n   2.500\r\n   0.100\r\n   7.000\r\n  12.000\r\nNOT A NUMBER\r\n   5.000\r\n"
      "   6.000\r\n   9.000\r\n");
  const std::string fresh = File("1\n2.5\n0.1\n7.25\nabc\n3\n0x4014000000000000\n");
  const Outcome outcome = RunTool({"compare", legacy, fresh});
  // 7.25 - 7 is 2^48 units of 2^-50.
  EXPECT_EQ(outcome.out,
            "4: legacy '   7.000' new '   7.250' (value 7.25, -281474976710656 ulps)\n"
            "5: legacy '  12.000' new 'abc' (unreadable)\n"
            "6: legacy 'NOT A NUMBER' new '   3.000' (value 3)\n"
            "7 lines: 4 same, 2 differ, 1 unreadable; 2 more lines in " +
                legacy + "\n");
  // The unreadable line also goes to standard error under the new file's name, here without a
  // position, and any difference or unreadable line makes the status 1.
  EXPECT_EQ(outcome.err, fresh + ":5: Invalid numeric input\n");
  EXPECT_EQ(outcome.status, 1);

  // 7.2's double lies 0.2 units of 2^-50 above it, and 7.25 - 7.2 is 0.05 *
  // 2^50 = 56294995342131.2 such units.
  const Outcome same = RunTool({"compare", "--width", "6", "--decimals", "1", "-", fresh},
                               "   1.0\n   2.5\n   0.1\n   7.2\n");
  // The new value is shown with the given width and decimals, so 7.25 appears as '   7.3'. The
  // legacy text now comes from standard input, and the new file is the one with three extra lines.
  EXPECT_EQ(same.out,
            "4: legacy '   7.2' new '   7.3' (value 7.25, -56294995342131 ulps)\n"
            "4 lines: 3 same, 1 differ, 0 unreadable; 3 more lines in " +
                fresh + "\n");
  EXPECT_EQ(same.status, 1);
}

TEST(RealtextCliProcess, CompareFieldsOfDelimitedFiles) {
  const std::string legacy = File("id,value\n1,\"   1.000\"\n2,   2.000\n");
  // The header line is skipped, but line numbers still count it, so the data lines are 2 and 3.
  const std::string fresh = File("x;1;y\n1;1.0\n2;2.5\n");
  Outcome outcome = RunTool({"compare", "--header", "--delimiter", ";", "--column-legacy", "2",
                             "--column-new", "2", legacy, fresh});
  // The legacy file is split at ";" too: its lines are one field each.
  EXPECT_EQ(outcome.status, 1);
  // Lines that lack the requested field are reported on standard error, and the run ends with
  // status 1.
  EXPECT_EQ(outcome.err, legacy + ":2: no field 2 (the line has 1)\n" + legacy +
                             ":3: no field 2 (the line has 1)\n");
  const std::string freshCsv = File("x,y\n1,1.0\n2,2.5\n");
  outcome = RunTool({"compare", "--header", "--column", "2", legacy, freshCsv});
  // With the default comma, the quoted '   1.000' matches 1.0 and the unquoted '   2.000' keeps
  // its spaces. 2.5 - 2 is 2^50 units of 2^-51, the unit in [2, 4), shown negative because the
  // legacy value is the smaller.
  EXPECT_EQ(outcome.out,
            "3: legacy '   2.000' new '   2.500' (value 2.5, -1125899906842624 ulps)\n"
            "2 lines: 1 same, 1 differ, 0 unreadable\n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 1);
  outcome = RunTool({"compare", "--header", "--column", "2", legacy, legacy});
  // A file against itself: both lines are the same, and status 0 comes only when nothing differs
  // and nothing fails.
  EXPECT_EQ(outcome.out, "2 lines: 2 same, 0 differ, 0 unreadable\n");
  EXPECT_EQ(outcome.status, 0);
}

// Status 0 means every line went through, 1 that a line failed or, with --differs, that a reading
// differs, and 2 a usage or file error. Line messages name the input and line; errors of the whole
// run start with the program's name.
TEST(RealtextCliProcess, StatusesAndMessages) {
  const std::string directory = ::testing::TempDir();
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;  // the start of standard error
  };
  const std::vector<Case> cases = {
      {{"read"}, "0.5\n-3\n", 0, ""},
      {{"read"}, "1.5x\n", 1, "(standard input):1: Invalid numeric input at position 4\n"},
      {{"read"}, "1e400\n", 1, "(standard input):1: Floating point overflow\n"},
      {{"read", "--column", "2"}, "1\n", 1, "(standard input):1: no field 2 (the line has 1)\n"},
      {{"read", "--differs"}, "0.5\n", 0, ""},
      {{"read", "--differs"}, "2e126\n", 1, ""},
      {{"write"}, "0.5\n", 0, ""},
      {{"write"}, "x\n", 1, "(standard input):1: Invalid numeric input\n"},
      {{"write", "--legacy-read"}, "1e400\n", 1, "(standard input):1: Floating point overflow\n"},
      {{"read", "/nonexistent/x"},
       "",
       2,
       "vetsi-realtext: /nonexistent/x: No such file or directory\n"},
      {{"read", directory}, "", 2, "vetsi-realtext: " + directory + ": Is a directory\n"},
      {{"compare", "-", "-"},
       "",
       2,
       "vetsi-realtext: LEGACY and NEW cannot both be standard input\n"},
      {{"compare", "-", "/nonexistent/y"},
       "",
       2,
       "vetsi-realtext: /nonexistent/y: No such file or directory\n"},
      {{"write", "--delimiter", "ab"},
       "",
       2,
       "vetsi-realtext: --delimiter takes one byte, or \\t or tab: 'ab'\n"},
      {{"read", "--bogus"}, "", 2, "vetsi-realtext: "},
      {{"read", "--jobs", "0"}, "", 2, "vetsi-realtext: "},
      {{"compare", "-"}, "", 2, "vetsi-realtext: "},
      {{}, "", 2, "vetsi-realtext: A subcommand is required\nTry 'vetsi-realtext --help'.\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunTool(c.args, c.input);
    std::string what;
    for (const std::string& arg : c.args) what += arg + " ";
    EXPECT_EQ(outcome.status, c.status) << what << outcome.err;
    // Only the expected prefix is compared, so usage errors need only begin with the program name.
    // An empty prefix instead demands an empty standard error, as for 2e126 under --differs, which
    // gives status 1 and no message.
    EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err) << what;
    if (c.err.empty()) {
      EXPECT_EQ(outcome.err, "") << what;
    }
  }
}

TEST(RealtextCliProcess, AWriteThatFailsIsStatusTwo) {
  // /dev/full can be opened, but every write to it fails with ENOSPC, so writing the result line
  // fails; the tool must report that and exit with 2.
  vetsi::testing::Fd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_GE(full.fd, 0);
  vetsi::testing::Pipe in, err;
  const pid_t pid = vetsi::testing::Start({{kTool, "write"}, in.read.fd, full.fd, err.write.fd});
  // Closes the parent's copies of the child's ends, so that reading standard error meets end of
  // file once the child exits.
  in.read.Close();
  err.write.Close();
  ASSERT_EQ(::write(in.write.fd, "1\n", 2), 2);
  // Closing the write end gives the tool the end of its input; without it the tool would keep
  // waiting and ReadAll would not return.
  in.write.Close();
  EXPECT_EQ(vetsi::testing::ReadAll(err.read.fd),
            "vetsi-realtext: write error: No space left on device\n");
  EXPECT_EQ(vetsi::testing::Finish(pid), 2);
}

TEST(RealtextCliProcess, RowsOfReadAndLinesOfWrite) {
  // Whole lines (a tab inside is escaped in its column), CR LF, a last line
  // without its end.
  Outcome outcome = RunTool({"read"}, "1\t2\r\n 0.25\r\n-0");
  // A failing line still gets a row: EInOutError in the double column, empty bits, extended and
  // ulps columns, and the text with its tab escaped. Position 2 is the tab.
  EXPECT_EQ(outcome.out, kHeader +
                             "1\tEInOutError\t\t\t\t1\\t2\n"
                             "2\t0.25\t3FD0000000000000\t3FFD:8000000000000000\t0\t 0.25\n"
                             "3\t-0\t8000000000000000\t8000:0000000000000000\t0\t-0\n");
  EXPECT_EQ(outcome.err, "(standard input):1: Invalid numeric input at position 2\n");
  // 2e126's legacy double is one above the correctly rounded one.
  outcome = RunTool({"read", "--differs", "--header", "--column", "2"},
                    "name,value\na,0.5\nb,2e126\nc,\"x,y\"\n");
  // With --differs, only rows whose legacy double differs (here by one ulp) or that fail are
  // printed. The header row still comes first, and line numbers count the file's header line.
  EXPECT_EQ(outcome.out, kHeader +
                             "3\t2.0000000000000002e+126\t5A27A2ECC414A040\t41A2:BD176620A501FC00"
                             "\t1\t2e126\n"
                             "4\tEInOutError\t\t\t\tx,y\n");
  outcome = RunTool({"write", "--width", "10", "--decimals", "-1"}, "1\r\n-2.5\r\n");
  // Decimals -1 asks for the scientific form. Width 10 leaves 10 - 8 = 2 significant digits, and
  // the exponent has a sign and four digits.
  EXPECT_EQ(outcome.out, " 1.0E+0000\n-2.5E+0000\n");
  outcome = RunTool({"write", "--column", "2", "--delimiter", "tab"}, "a\t1\tb\n");
  // Write prints only the formatted value of the chosen field, 8 wide with 3 decimals by default.
  EXPECT_EQ(outcome.out, "   1.000\n");
}

TEST(RealtextCliProcess, StandardInputFilesAndTheirNames) {
  const std::string text = "1\n2.5\nz\n";
  const std::string path = File(text);
  const Outcome fromFile = RunTool({"read", path});
  const Outcome fromDash = RunTool({"read", "-"}, text);
  const Outcome fromStdin = RunTool({"read"}, text);
  EXPECT_EQ(fromFile.out, fromDash.out);
  EXPECT_EQ(fromFile.out, fromStdin.out);
  // Only the name in the messages differs: the path for a file, (standard input) for - or for no
  // argument.
  EXPECT_EQ(fromFile.err, path + ":3: Invalid numeric input at position 1\n");
  EXPECT_EQ(fromDash.err, "(standard input):3: Invalid numeric input at position 1\n");
  // Several inputs: each row names its own.
  const std::string other = File("4\n");
  const Outcome both = RunTool({"read", path, "-", other}, "8\n");
  // With several inputs, every row starts with its input's name, and line numbers start again at 1
  // for each input.
  EXPECT_EQ(both.out.substr(0, both.out.find('\n') + 1), "file\t" + kHeader);
  EXPECT_NE(both.out.find("\n(standard input)\t1\t8\t"), std::string::npos) << both.out;
  EXPECT_NE(both.out.find("\n" + other + "\t1\t4\t"), std::string::npos) << both.out;
  // Writing continues with the other files after one that cannot be opened.
  const Outcome missing = RunTool({"write", "/nonexistent/z", other});
  // A file that cannot be opened sets status 2 but does not stop the files after it.
  EXPECT_EQ(missing.out, "   4.000\n");
  EXPECT_EQ(missing.status, 2);
}

TEST(RealtextCliProcess, OneThreadAndTwoGiveTheSameBytes) {
  // Several blocks' worth of lines (a block holds at most 4096), with
  // failures spread over them.
  std::string numbers, report;
  // Every 997th line fails to read, starting with the first, and every third line ends in CR LF.
  // The legacy report holds 0.000 on every 1009th line and is empty elsewhere.
  for (int i = 0; i < 20000; ++i) {
    numbers += i % 997 == 0 ? "bad" : std::to_string(i) + "." + std::to_string(i % 89) + "e-3";
    numbers += i % 3 == 0 ? "\r\n" : "\n";
    report += i % 1009 == 0 ? "   0.000\n" : "\n";
  }
  const std::string input = File(numbers), legacy = File(report);
  const std::vector<std::vector<std::string>> commands = {
      {"read", input}, {"write", input}, {"compare", legacy, input}};
  for (const std::vector<std::string>& command : commands) {
    std::vector<std::string> one = command, two = command;
    one.insert(one.begin() + 1, {"--jobs", "1"});
    two.insert(two.begin() + 1, {"--jobs", "2"});
    // One job and two must give identical bytes, messages and status, so the output keeps the
    // input's order across blocks.
    const Outcome a = RunTool(one), b = RunTool(two);
    // More than 20000 bytes shows that output covers the whole input; status 1 comes from the
    // failing lines.
    EXPECT_GT(a.out.size(), 20000u) << command[0];
    EXPECT_EQ(a.out, b.out) << command[0];
    EXPECT_EQ(a.err, b.err) << command[0];
    EXPECT_EQ(a.status, b.status) << command[0];
    EXPECT_EQ(a.status, 1) << command[0];
  }
}

TEST(RealtextCliProcess, VersionAndHelp) {
  const Outcome version = RunTool({"--version"});
  // The version line is built from the same version macros the tool is built with.
  EXPECT_EQ(version.out, "vetsi-realtext " + std::to_string(VETSI_VERSION_MAJOR) + "." +
                             std::to_string(VETSI_VERSION_MINOR) + "." +
                             std::to_string(VETSI_VERSION_PATCH) + "\n");
  EXPECT_EQ(version.status, 0);
  for (const char* command : {"read", "write", "compare"}) {
    // Each subcommand's help exits with 0 and names the tool and the subcommand in its text.
    const Outcome help = RunTool({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find(std::string("vetsi-realtext ") + command), std::string::npos)
        << help.out;
  }
}

}  // namespace
