// The program's reads and writes as the system sees them, traced by strace: at
// a terminal every write statement is one write and every line one read; into
// a pipe the whole output is one write at the end; no read asks for more than
// the 128 bytes of the input buffer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

// One read or write on a standard descriptor: the call, the descriptor, the
// size asked for, and the bytes that went through.
struct Call {
  std::string name;
  int fd;
  long size;
  std::string bytes;

  bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& call) {
  out << call.name << '(' << call.fd << ", \"";
  for (const unsigned char c : call.bytes) {
    if (c >= 32 && c < 127) {
      out << c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out << escaped;
    }
  }
  return out << "\", " << call.size << ')';
}

Call Read(std::string bytes) { return {"read", 0, 128, std::move(bytes)}; }
Call Write(std::string bytes) {
  const long size = static_cast<long>(bytes.size());
  return {"write", 1, size, std::move(bytes)};
}

// Every call strace can show that moves bytes through a descriptor, so that a
// vectored or positioned one cannot slip past the count.
constexpr const char* kTracedCalls =
    "trace=read,write,readv,writev,pread64,pwrite64,preadv,pwritev,preadv2,pwritev2,"
    "sendfile,splice,sendmsg,recvmsg,sendto,recvfrom";

std::string TempPath() {
  char name[] = "/tmp/vetsi-syscalls-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  return name;
}

std::string FileContent(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// strace's -xx writes every byte of a string as \xHH.
std::string Unescape(const std::string& text) {
  std::string bytes;
  for (size_t i = 0; i + 4 <= text.size(); i += 4) {
    bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
  }
  return bytes;
}

// The calls on descriptors 0, 1 and 2, in order. A line that looks like such a
// call but is not understood fails the test rather than being left out.
std::vector<Call> ParseTrace(const std::string& log) {
  static const std::regex kTransfer(
      R"re(^(\w+)\(([012]), "((?:\\x[0-9a-f]{2})*)"(?:\.\.\.)?, (\d+)\)\s+= (-?\d+))re");
  static const std::regex kOnStandard(R"re(^\w+\([012],)re");
  std::vector<Call> calls;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, kTransfer)) {
      const std::string bytes = Unescape(m[3]);
      const long result = std::stol(m[5]);
      // A read shows the bytes it got; a write the bytes it was given, which
      // the system took whole when the result is their count.
      EXPECT_EQ(result, static_cast<long>(bytes.size())) << line;
      calls.push_back({m[1], std::stoi(m[2]), std::stol(m[4]), bytes});
    } else if (std::regex_search(line, kOnStandard)) {
      ADD_FAILURE() << "a call on a standard descriptor the test does not understand: " << line;
    }
  }
  return calls;
}

bool CanTrace() { return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0; }

enum class Connection { Pipe, Terminal };

struct Traced {
  std::vector<Call> calls;
  std::string output;  // what the reader of standard output saw
  int status = -1;
};

// Runs the program under strace with standard input and output on a pipe (the
// whole input waiting in it) or on a pseudo-terminal (the input typed at it).
Traced RunTraced(Connection connection, const std::string& input) {
  const std::string log = TempPath();
  const std::string errors = TempPath();
  int in = -1, out = -1, parentIn = -1, parentOut = -1;
  if (connection == Connection::Pipe) {
    int toProgram[2], fromProgram[2];
    if (pipe(toProgram) != 0 || pipe(fromProgram) != 0) return {};
    in = toProgram[0], parentIn = toProgram[1];
    out = fromProgram[1], parentOut = fromProgram[0];
  } else {
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
    in = out = slave;
    parentIn = parentOut = master;
  }
  const int err = open(errors.c_str(), O_WRONLY | O_TRUNC);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  for (const int fd : {in, out, err, parentIn, parentOut}) {
    if (fd > 2) posix_spawn_file_actions_addclose(&actions, fd);
  }
  const std::string traceSpec = kTracedCalls;
  std::vector<std::string> args = {"strace",  "-qq", "-xx", "-s", "4096",       "-e",
                                   traceSpec, "-o",  log,   "--", VETSI_PROGRAM};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The leak checker of a sanitized build refuses to run under a tracer.
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).substr(0, 13) != "ASAN_OPTIONS=") envp.push_back(*e);
  }
  std::string noLeakCheck = "ASAN_OPTIONS=detect_leaks=0";
  envp.push_back(noLeakCheck.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "strace", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in);
  if (out != in) close(out);
  close(err);
  EXPECT_EQ(spawned, 0);

  // The input goes in before anything is read: through a pipe it all waits
  // there; at a terminal the line discipline hands out one line per read.
  EXPECT_EQ(write(parentIn, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  if (parentIn != parentOut) close(parentIn);

  // Read what comes back until the program has gone (the terminal's echo
  // included), but give up after a while rather than hang.
  Traced traced;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      ADD_FAILURE() << "the program did not end";
      break;
    }
    pollfd entry{parentOut, POLLIN, 0};
    if (poll(&entry, 1, 50) > 0) {
      char buffer[512];
      const ssize_t n = read(parentOut, buffer, sizeof buffer);
      if (n > 0) {
        traced.output.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (connection == Connection::Pipe) break;  // every writer has gone
    }
    // A terminal's master gives no end of input: the program's exit does.
    if (connection == Connection::Terminal && waitpid(pid, &traced.status, WNOHANG) == pid) {
      pid = -1;
      break;
    }
  }
  close(parentOut);
  if (pid > 0) waitpid(pid, &traced.status, 0);
  EXPECT_EQ(FileContent(errors), "");
  traced.calls = ParseTrace(FileContent(log));
  std::remove(log.c_str());
  std::remove(errors.c_str());
  return traced;
}

class SystemCalls : public testing::Test {
 protected:
  void SetUp() override {
    if (!CanTrace()) GTEST_SKIP() << "strace is missing or may not trace here";
  }
};

const std::string kPrompt = "Zadej 2 cisla: ";
const std::string kResult = "vetsi je:    5.000\r\n";
const std::string kInvalid = "EInOutError: Invalid numeric input\r\n";

// At a terminal the Enter key sends CR, which the line discipline turns into
// LF. Each statement's bytes go out at its end, each line is one read.
TEST_F(SystemCalls, AtATerminalOneReadPerLineAndOneWritePerStatement) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<Call> calls;
  } cases[] = {
      {"normal run", "3 5\r\r", {Write(kPrompt), Read("3 5\n"), Write(kResult), Read("\n")}},
      {"numbers on two lines",
       "3\r5\r\r",
       {Write(kPrompt), Read("3\n"), Read("5\n"), Write(kResult), Read("\n")}},
      // The report ends the program: the wait statement never reads.
      {"reported error", "abc 5\r\r", {Write(kPrompt), Read("abc 5\n"), Write(kInvalid)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Traced traced = RunTraced(Connection::Terminal, c.typed);
    EXPECT_EQ(traced.calls, c.calls);
    EXPECT_TRUE(WIFEXITED(traced.status) && WEXITSTATUS(traced.status) == 0);
  }
}

// Into a pipe nothing goes out before the end, and then all in one write.
TEST_F(SystemCalls, IntoAPipeOneWriteAtTheEnd) {
  // Input longer than the buffer: it is read 128 bytes at a time.
  const std::string padded = std::string("3").append(251, ' ').append("5\r\n\r\n");
  struct Case {
    const char* name;
    std::string input;
    std::vector<Call> calls;
  } cases[] = {
      {"normal run", "3 5\r\n\r\n", {Read("3 5\r\n\r\n"), Write(kPrompt + kResult)}},
      {"reported error", "abc 5\r\n", {Read("abc 5\r\n"), Write(kPrompt + kInvalid)}},
      {"input longer than the buffer",
       padded,
       {Read(padded.substr(0, 128)), Read(padded.substr(128, 128)), Read(padded.substr(256)),
        Write(kPrompt + kResult)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Traced traced = RunTraced(Connection::Pipe, c.input);
    EXPECT_EQ(traced.calls, c.calls);
    EXPECT_EQ(traced.output, c.calls.back().bytes);
    EXPECT_TRUE(WIFEXITED(traced.status) && WEXITSTATUS(traced.status) == 0);
  }
}

}  // namespace
