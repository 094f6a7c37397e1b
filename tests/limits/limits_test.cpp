// Hard limits of the program, run as a process: input of any length is read
// through one small buffer, so a huge line or a huge run of blanks costs no
// memory, and endless input after the last line the program wants is not read.
//
// The size of the huge inputs comes from VETSI_LIMIT_BYTES (default 16 MiB, so
// the normal suite stays fast; CI runs a gigabyte in a stage of its own). The
// time-outs only catch a hang.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "gtest/gtest.h"

extern char** environ;

namespace {

using namespace std::string_literals;

// The bytes of a normal run: prompt and result line for the numbers 3 and 5.
const std::string kThreeFiveOutput = "Zadej 2 cisla: vetsi je:    5.000\r\n";

// Peak resident memory allowed for the whole process, C++ run-time included.
constexpr long kPeakLimitKiB = 4 * 1024;

uint64_t LimitBytes() {
  const char* text = std::getenv("VETSI_LIMIT_BYTES");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : uint64_t{16} << 20;
}

// Standard input for one run: `head`, then `fillBytes` bytes of `fill`
// repeated, then `tail`; with `endless`, `tail` is followed by `fill` for as
// long as the program keeps its end of the pipe open.
struct Input {
  std::string head;
  std::string fill;
  uint64_t fillBytes = 0;
  std::string tail;
  bool endless = false;
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;         // exit status, or -1 if the program did not exit
  long peakKiB = 0;        // the program's peak resident set
  uint64_t bytesRead = 0;  // input bytes the program took out of the pipe
  bool hung = false;
};

// Writes `data` to a non-blocking pipe, waiting while it is full. Returns false
// once `stop` is set or the reader has gone.
bool WriteAll(int fd, const char* data, size_t size, const std::atomic<bool>& stop,
              uint64_t& written) {
  while (size > 0) {
    if (stop) return false;
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return false;
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 50);
      continue;
    }
    data += n;
    size -= static_cast<size_t>(n);
    written += static_cast<uint64_t>(n);
  }
  return true;
}

void Feed(int fd, const Input& input, const std::atomic<bool>& stop, uint64_t& written) {
  std::string chunk;
  if (!input.fill.empty()) {
    while (chunk.size() < (64u << 10)) chunk += input.fill;
  }
  auto fill = [&](uint64_t count) {
    while (count > 0) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(count, chunk.size()));
      if (!WriteAll(fd, chunk.data(), n, stop, written)) return false;
      count -= n;
    }
    return true;
  };
  if (!WriteAll(fd, input.head.data(), input.head.size(), stop, written)) return;
  if (!fill(input.fillBytes)) return;
  if (!WriteAll(fd, input.tail.data(), input.tail.size(), stop, written)) return;
  while (input.endless && fill(chunk.size())) {
  }
}

std::string Drain(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

RunResult RunProgram(const Input& input, std::chrono::seconds timeout) {
  int in[2], out[2], err[2], peak[2];
  for (int* p : {in, out, err, peak}) EXPECT_EQ(pipe2(p, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_adddup2(&actions, peak[1], 3);
  char helper[] = VETSI_PEAK_RSS_PATH;
  char reportFd[] = "3";
  char program[] = VETSI_PROGRAM_PATH;
  char* argv[] = {helper, reportFd, program, nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, helper, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  for (int fd : {out[1], err[1], peak[1]}) close(fd);
  // The read end of standard input stays open here as well, so that the bytes
  // the program left in the pipe can be counted after it has ended.
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  RunResult result;
  std::atomic<bool> stop{false};
  uint64_t written = 0;
  std::thread feeder([&] { Feed(in[1], input, stop, written); });
  std::thread outReader([&] { result.out = Drain(out[0]); });
  std::thread errReader([&] { result.err = Drain(err[0]); });

  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      result.hung = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop = true;
  feeder.join();
  outReader.join();
  errReader.join();

  int left = 0;
  ioctl(in[0], FIONREAD, &left);
  result.bytesRead = written - static_cast<uint64_t>(left);
  result.peakKiB = std::strtol(Drain(peak[0]).c_str(), nullptr, 10);
  if (!result.hung && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  for (int fd : {in[0], in[1], out[0], err[0], peak[0]}) close(fd);
  return result;
}

void ExpectNormalRun(const RunResult& r) {
  std::printf("[ limits   ] peak resident set %ld KiB, %llu input bytes read\n", r.peakKiB,
              static_cast<unsigned long long>(r.bytesRead));
  ASSERT_FALSE(r.hung) << "the program did not end";
  EXPECT_EQ(r.out, kThreeFiveOutput);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
#ifndef VETSI_SANITIZED  // the sanitizers' shadow memory is no part of the program
  EXPECT_LT(r.peakKiB, kPeakLimitKiB) << "peak resident set in KiB";
#endif
}

// The rest of the numbers' line is skipped byte by byte, whatever its length:
// letters, digits, signs, a lone CR and tabs do not end it.
TEST(Limits, HugeLineAfterTheNumbersInConstantMemory) {
  const uint64_t size = LimitBytes();
  Input input{"3 5 ", "y 1e999 -. x\r\t", size, "\r\n\r\n"};
  RunResult r = RunProgram(input, std::chrono::seconds(900));
  ExpectNormalRun(r);
  EXPECT_EQ(r.bytesRead, 4 + size + 4);
}

// Every byte from 0 to 32 is a blank before a number (Ctrl-Z aside, which is
// 26 and ends the input).
TEST(Limits, HugeRunOfBlanksBeforeTheFirstNumberInConstantMemory) {
  const uint64_t size = LimitBytes();
  Input input{"", " \t\r\n\0\x01\x0b\x0c\x1f\x1b \r\r\n"s, size, "3 5\r\n\r\n"};
  RunResult r = RunProgram(input, std::chrono::seconds(900));
  ExpectNormalRun(r);
  EXPECT_EQ(r.bytesRead, size + 7);
}

// After the wait line the program ends, whatever follows: it takes at most the
// one buffer (128 bytes) that held the line's end.
TEST(Limits, EndlessInputAfterTheWaitLineIsNotRead) {
  const std::string head = "3 5\r\n";
  const std::string waitLine = "y\n";
  Input input{head + waitLine, "y\n", 0, "", /*endless=*/true};
  RunResult r = RunProgram(input, std::chrono::seconds(60));
  ExpectNormalRun(r);
  const uint64_t lineEnd = head.size() + waitLine.size();
  EXPECT_GE(r.bytesRead, lineEnd);
  EXPECT_LE(r.bytesRead, lineEnd + 128);
}

// The same with a long first line: the wait line starts deep in the input.
TEST(Limits, EndlessInputAfterALongLineIsNotRead) {
  const uint64_t size = 1000003;  // not a multiple of any buffer size
  Input input{"3 5 ", "z", size, "\r\nwait\r\n", /*endless=*/true};
  RunResult r = RunProgram(input, std::chrono::seconds(60));
  ExpectNormalRun(r);
  const uint64_t lineEnd = 4 + size + 8;
  EXPECT_GE(r.bytesRead, lineEnd);
  EXPECT_LE(r.bytesRead, lineEnd + 128);
}

}  // namespace
