// The real program, run as a process with its standard streams on pipes,
// files, terminals, the null device, a full device, closed descriptors and a
// directory: exact bytes on both output streams, how much input it takes, when
// its output arrives, and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "process/run_program.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kProgram = VETSI_PROGRAM;

using vetsi::testing::Fd;
using vetsi::testing::FileContent;
using vetsi::testing::Finish;
using vetsi::testing::HasEnded;
using vetsi::testing::ReadAll;
using vetsi::testing::TempFile;

// Ours are all close-on-exec: the program sees only what the test hands it as
// 0, 1 and 2.
void MakePipe(Fd& read, Fd& write) {
  vetsi::testing::Pipe ends;
  ASSERT_GE(ends.read.fd, 0);
  read = std::move(ends.read);
  write = std::move(ends.write);
}

// Starts the program with the given descriptors as 0, 1 and 2 (-1: closed).
pid_t Spawn(int in, int out, int err) { return vetsi::testing::Start({{kProgram}, in, out, err}); }

// ---------------------------------------------------------------------------
// Whole runs: input given at once, output collected at the end.

enum class In { Pipe, File, Null, Closed, Directory, WriteOnly };
enum class Out { Pipe, File, Null, Full, Closed, NoReader, ReadOnly };

struct RunCase {
  const char* name;
  std::string input;
  In in;
  Out out;
  std::string stdoutBytes;  // not checked where the output cannot be read back
  std::string stderrHas;    // "": standard error stays empty
  int status;
  long consumed = -1;  // for a file as input: how far the program read it
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

const std::string kPrompt = "Zadej 2 cisla: ";
const std::string kFive = kPrompt + "vetsi je:    5.000\r\n";
const std::string kInvalid = kPrompt + "EInOutError: Invalid numeric input\r\n";

const RunCase kRunCases[] = {
    {"normal run through pipes", "3 5\r\n\r\n", In::Pipe, Out::Pipe, kFive, "", 0},
    {"files, first larger", "5 3\r\n\r\n", In::File, Out::File, kFive, "", 0, 7},
    {"negative", "-2 -7\r\n\r\n", In::Pipe, Out::Pipe, kPrompt + "vetsi je:   -2.000\r\n", "", 0},
    {"equal zeros choose the second", "-0 0\r\n\r\n", In::Pipe, Out::Pipe,
     kPrompt + "vetsi je:    0.000\r\n", "", 0},
    {"text after the numbers, lone CR", "3 5 7 xyz\r9\n\r\n", In::File, Out::Pipe, kFive, "", 0,
     14},
    {"blank lines and a tab", "\r\n\r\n3\t5\r\n\r\n", In::Pipe, Out::Pipe, kFive, "", 0},
    {"numbers on two lines", "3\r\n5\r\n\r\n", In::Pipe, Out::Pipe, kFive, "", 0},
    {"not a number", "abc 5\r\n", In::Pipe, Out::Pipe, kInvalid, "", 0},
    {"comma", "1,5 2\r\n", In::File, Out::File, kInvalid, "", 0, 7},
    {"the null device as input", "", In::Null, Out::Pipe, kPrompt + "vetsi je:    0.000\r\n", "",
     0},
    {"empty file", "", In::File, Out::Pipe, kPrompt + "vetsi je:    0.000\r\n", "", 0, 0},
    {"no line end", "3 5", In::Pipe, Out::Pipe, kFive, "", 0},
    {"Ctrl-Z ends the input",
     "3\x1A"
     "5\r\n\r\n",
     In::Pipe, Out::Pipe, kPrompt + "vetsi je:    3.000\r\n", "", 0},
    {"too large for a double", "1e400 2\r\n", In::Pipe, Out::Pipe,
     kPrompt + "EOverflow: Floating point overflow\r\n", "", 0},
    {"a pending status outlives the report", "abc 1e400\r\n", In::Pipe, Out::Pipe,
     kPrompt + "EOverflow: Floating point overflow\r\n", "Invalid numeric input", 1},
    {"a wide result", "123456789 1\r\n\r\n", In::Pipe, Out::Pipe,
     kPrompt + "vetsi je: 123456789.000\r\n", "", 0},
    // Input is taken 128 bytes at a time; at the end what was read beyond the
    // dialogue's lines goes back to the file, for its next reader. The end
    // of the file is no byte of it; a 0x1A is, and what follows it.
    {"bytes read beyond the dialogue go back", "3 5\r\n\r\n" + std::string(300, 'x'), In::File,
     Out::Pipe, kFive, "", 0, 7},
    {"the end of a file is no byte to give back", "3 5", In::File, Out::Pipe, kFive, "", 0, 3},
    {"Ctrl-Z in a file goes back with what follows",
     "3\x1A"
     "5\r\n\r\n",
     In::File, Out::Pipe, kPrompt + "vetsi je:    3.000\r\n", "", 0, 1},
    {"an overflow leaves the rest of its line", "1e400 2\r\nnext\r\n", In::File, Out::Pipe,
     kPrompt + "EOverflow: Floating point overflow\r\n", "", 0, 5},
    {"standard input closed", "", In::Closed, Out::Pipe, kPrompt + "EInOutError: I/O error 6\r\n",
     "", 0},
    {"a directory as input", "", In::Directory, Out::Pipe, kPrompt + "EInOutError: I/O error 1\r\n",
     "", 0},
    {"input open only for writing", "", In::WriteOnly, Out::Pipe,
     kPrompt + "EInOutError: File access denied\r\n", "", 0},
    // Standard output that cannot be opened: input is never read.
    {"standard output closed", "3 5\r\n\r\n", In::File, Out::Closed, "", "I/O error 105", 1, 0},
    {"the null device as output", "3 5\r\n\r\n", In::File, Out::Null, "", "", 0, 7},
    {"a full device refuses the prompt", "3 5\r\n\r\n", In::File, Out::Full, "", "I/O error 112", 1,
     0},
    {"output open only for reading", "3 5\r\n\r\n", In::File, Out::ReadOnly, "",
     "File access denied", 1, 0},
    // The bytes go out only at the end; their loss there changes nothing.
    {"a pipe whose reader has gone", "3 5\r\n\r\n", In::File, Out::NoReader, "", "", 0, 7},
};

class RunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunTest, ExactBytesAndStatus) {
  const RunCase& c = GetParam();
  std::vector<std::string> files;
  Fd in, inWriter, out, outReader, err, errReader;
  switch (c.in) {
    case In::Pipe:
      MakePipe(in, inWriter);
      ASSERT_EQ(write(inWriter.fd, c.input.data(), c.input.size()),
                static_cast<ssize_t>(c.input.size()));
      inWriter.Close();
      break;
    case In::File:
      files.push_back(TempFile(c.input));
      in = Fd(open(files.back().c_str(), O_RDONLY | O_CLOEXEC));
      break;
    case In::Null:
      in = Fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
      break;
    case In::Closed:
      break;
    case In::Directory:
      in = Fd(open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      break;
    case In::WriteOnly:
      in = Fd(open("/dev/null", O_WRONLY | O_CLOEXEC));
      break;
  }
  switch (c.out) {
    case Out::Pipe:
      MakePipe(outReader, out);
      break;
    case Out::File:
      files.push_back(TempFile(""));
      out = Fd(open(files.back().c_str(), O_WRONLY | O_CLOEXEC));
      break;
    case Out::Null:
      out = Fd(open("/dev/null", O_WRONLY | O_CLOEXEC));
      break;
    case Out::Full:
      out = Fd(open("/dev/full", O_WRONLY | O_CLOEXEC));
      break;
    case Out::Closed:
      break;
    case Out::NoReader:
      MakePipe(outReader, out);
      outReader.Close();
      break;
    case Out::ReadOnly:
      out = Fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
      break;
  }
  MakePipe(errReader, err);

  const pid_t pid = Spawn(in.fd, out.fd, err.fd);
  out.Close();
  err.Close();
  // The outputs are small: the pipes hold them until the program has ended.
  EXPECT_EQ(Finish(pid), c.status);
  if (c.out == Out::Pipe) {
    EXPECT_EQ(ReadAll(outReader.fd), c.stdoutBytes);
  }
  if (c.out == Out::File) {
    EXPECT_EQ(FileContent(files.back()), c.stdoutBytes);
  }
  const std::string errBytes = ReadAll(errReader.fd);
  if (c.stderrHas.empty()) {
    EXPECT_EQ(errBytes, "");
  } else {
    EXPECT_NE(errBytes.find(c.stderrHas), std::string::npos) << errBytes;
  }
  // The program shares our open file: its offset is how far the program read.
  if (c.consumed >= 0) {
    EXPECT_EQ(lseek(in.fd, 0, SEEK_CUR), c.consumed);
  }
  for (const std::string& file : files) unlink(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, RunTest, ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& param) {
                           return "case" + std::to_string(param.index);
                         });

// A script that feeds several commands from one file: the command after the
// program reads on from where the dialogue stopped, as after a program that
// reads its lines one byte at a time.
TEST(InputLeftForTheNextReader, TheScriptsNextCommandReadsOn) {
  struct Case {
    std::string input, rest;
  };
  const Case cases[] = {
      {"3 5\n\nline3\nline4\n", "line3\nline4\n"},
      {"3\x1A"
       "5\r\n",
       "\x1A"
       "5\r\n"},
      {"3 5", ""},
      {"abc 5\r\nline2\r\n", "line2\r\n"},
  };
  for (const Case& c : cases) {
    const std::string path = TempFile(c.input);
    Fd in(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    Fd reader, out;
    MakePipe(reader, out);
    const pid_t pid = vetsi::testing::Start(
        {{"/bin/sh", "-c", "{ \"$0\" >/dev/null; cat; }", kProgram}, in.fd, out.fd, -1});
    out.Close();
    EXPECT_EQ(ReadAll(reader.fd), c.rest) << c.input;
    EXPECT_EQ(Finish(pid), 0) << c.input;
    unlink(path.c_str());
  }
}

// Standard input and output on one open file (`<>rw >&0`): the output moves
// the offset they share, which is then no longer the program's to move back.
// The next writer starts after the output instead of over it.
TEST(InputLeftForTheNextReader, OutputOnTheSameOpenFileIsKept) {
  const std::string input = "3 5\r\n\r\nline3\nline4\n";
  const std::string path = TempFile(input);
  Fd both(open(path.c_str(), O_RDWR | O_CLOEXEC));
  const pid_t pid = vetsi::testing::Start(
      {{"/bin/sh", "-c", "{ \"$0\"; echo NEXT; }", kProgram}, both.fd, both.fd, -1});
  EXPECT_EQ(Finish(pid), 0);
  EXPECT_EQ(FileContent(path), input + kFive + "NEXT\n");
  unlink(path.c_str());
}

// Whether `pid` is inside a write: from its system call as the kernel shows it.
bool IsWriting(pid_t pid) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return call >> number && number == SYS_write;
}

// Another process moves the input's offset while the program runs: here after
// the program's read, while its output waits for a full pipe to be drained.
// The offset stays where the other process put it.
TEST(InputLeftForTheNextReader, AnOffsetMovedByAnotherProcessStays) {
  const std::string input = "3 5\r\n\r\nline3\nline4\n";
  const std::string path = TempFile(input);
  Fd in(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  Fd reader, out;
  MakePipe(reader, out);
  fcntl(out.fd, F_SETFL, O_NONBLOCK);
  size_t filled = 0;
  while (write(out.fd, "f", 1) == 1) ++filled;
  fcntl(out.fd, F_SETFL, 0);
  const pid_t pid = Spawn(in.fd, out.fd, -1);
  out.Close();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!IsWriting(pid) && std::chrono::steady_clock::now() < deadline) usleep(1000);
  ASSERT_TRUE(IsWriting(pid)) << "the program never waited in its write";
  constexpr off_t kMovedTo = 17;  // past the 12 bytes the program would give back
  lseek(in.fd, kMovedTo, SEEK_SET);
  EXPECT_EQ(ReadAll(reader.fd), std::string(filled, 'f') + kFive);
  EXPECT_EQ(Finish(pid), 0);
  EXPECT_EQ(lseek(in.fd, 0, SEEK_CUR), kMovedTo);
  unlink(path.c_str());
}

// ---------------------------------------------------------------------------
// Conversations: input given step by step, and what has arrived after each.

struct Step {
  std::string send;    // typed (at a terminal Enter is CR, Ctrl-D ends the input)
  std::string arrive;  // exactly these bytes arrive next, then nothing more for a while
};

struct Conversation {
  const char* name;
  bool terminal;  // a pseudo-terminal for input and output, otherwise two pipes
  std::vector<Step> steps;
  int status;  // the program ends after the last step with this status
};

void PrintTo(const Conversation& c, std::ostream* os) { *os << c.name; }

const Conversation kConversations[] = {
    {"terminal: one write a statement, the prompt before the wait",
     true,
     {{"", kPrompt}, {"3 5\r", "vetsi je:    5.000\r\n"}, {"\r", ""}},
     0},
    {"terminal: the result after the second line",
     true,
     {{"", kPrompt}, {"3\r", ""}, {"5\r", "vetsi je:    5.000\r\n"}, {"\r", ""}},
     0},
    {"terminal: a bad number is reported after the second number's line",
     true,
     {{"", kPrompt}, {"abc\r", ""}, {"5\r", "EInOutError: Invalid numeric input\r\n"}},
     0},
    {"terminal: the end-of-input key ends the wait",
     true,
     {{"", kPrompt}, {"3 5\r", "vetsi je:    5.000\r\n"}, {"\x04", ""}},
     0},
    {"pipes: nothing before the end, not even the prompt",
     false,
     {{"", ""}, {"3 5\r\n", ""}, {"\r\n", kFive}},
     0},
};

// What arrives on `fd` within `window` after the last byte (the first byte may
// take up to `first`).
std::string Collect(int fd, std::chrono::milliseconds first, std::chrono::milliseconds window) {
  std::string got;
  auto wait = first;
  for (;;) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(wait.count())) <= 0) return got;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, static_cast<size_t>(n));
    wait = window;
  }
}

class ConversationTest : public ::testing::TestWithParam<Conversation> {};

TEST_P(ConversationTest, BytesArriveWhenTheStatementEnds) {
  const Conversation& c = GetParam();
  Fd toProgram, fromProgram, in, out, err, errReader;
  if (c.terminal) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Our side of the terminal: no echo of what we type, and the program's
    // bytes unchanged (no CR added before its LF). The program's own view of
    // the line discipline stays as it is: Enter arrives as LF.
    termios modes;
    tcgetattr(slave, &modes);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(slave, TCSANOW, &modes);
    toProgram = Fd(master);
    fromProgram = Fd(fcntl(master, F_DUPFD_CLOEXEC, 0));
    in = Fd(slave);
  } else {
    MakePipe(in, toProgram);
    MakePipe(fromProgram, out);
  }
  MakePipe(errReader, err);
  const pid_t pid = Spawn(in.fd, c.terminal ? in.fd : out.fd, err.fd);
  in.Close();
  out.Close();
  err.Close();

  for (const Step& step : c.steps) {
    ASSERT_EQ(write(toProgram.fd, step.send.data(), step.send.size()),
              static_cast<ssize_t>(step.send.size()));
    const auto first = step.arrive.empty() ? 150ms : 5000ms;
    EXPECT_EQ(Collect(fromProgram.fd, first, 100ms), step.arrive) << "after " << step.send;
    if (&step != &c.steps.back()) {
      EXPECT_FALSE(HasEnded(pid)) << "ended early, after " << step.send;
    }
  }
  EXPECT_EQ(Finish(pid), c.status);
  EXPECT_EQ(ReadAll(errReader.fd), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ConversationTest, ::testing::ValuesIn(kConversations),
                         [](const ::testing::TestParamInfo<Conversation>& param) {
                           return "case" + std::to_string(param.index);
                         });

// ---------------------------------------------------------------------------
// A background job that reads its terminal while ignoring SIGTTIN: the system
// refuses the read with EIO. That is a refused read like any other, reported
// with its code, not the end of the input.
TEST(BackgroundJob, ARefusedTerminalReadIsAnIoError) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  Fd masterFd(master), slaveFd(slave);
  Fd outReader, out, errReader, err;
  MakePipe(outReader, out);
  MakePipe(errReader, err);
  const pid_t session = fork();
  if (session == 0) {
    // A session whose controlling terminal is the pseudo-terminal, its own
    // group in the foreground; the program runs in a second group, which is
    // therefore in the background.
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0) _exit(101);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      signal(SIGTTIN, SIG_IGN);  // kept across exec
      const pid_t pid = vetsi::testing::Start({{kProgram}, slave, out.fd, err.fd});
      _exit(Finish(pid));
    }
    int status;
    waitpid(job, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 102);
  }
  out.Close();
  err.Close();
  EXPECT_EQ(ReadAll(outReader.fd), "Zadej 2 cisla: EInOutError: I/O error 1117\r\n");
  EXPECT_EQ(ReadAll(errReader.fd), "");
  EXPECT_EQ(Finish(session), 0);
}

}  // namespace
