// Runs a program as a process with chosen standard streams and collects what
// it leaves behind: the bytes on standard output and standard error and the
// exit status.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_fds.h"

namespace vetsi::testing {

// What the program inherits of the signals besides their defaults.
struct Signals {
  std::vector<int> blocked;  // in the mask it starts with
  std::vector<int> ignored;  // set to SIG_IGN
};

struct Launch {
  std::vector<std::string> args;    // args[0]: the program's path
  int in = -1, out = -1, err = -1;  // -1: closed in the program
  bool noFileSize = false;          // start with a file-size limit of 0
  Signals signals = {};
};

// Starts the program; returns its process id.
inline pid_t Start(const Launch& launch) {
  std::vector<char*> argv;
  for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: only async-signal-safe calls from here on.
  const int fds[3] = {launch.in, launch.out, launch.err};
  int moved[3];
  for (int i = 0; i < 3; ++i) moved[i] = fds[i] < 0 ? -1 : fcntl(fds[i], F_DUPFD_CLOEXEC, 10);
  for (int target = 0; target < 3; ++target) {
    if (moved[target] < 0) {
      close(target);
    } else {
      dup2(moved[target], target);
    }
  }
  if (launch.noFileSize) {
    const rlimit none = {0, 0};
    setrlimit(RLIMIT_FSIZE, &none);
  }
  // The tests ignore SIGPIPE themselves; the program starts with the default,
  // as from a shell, unless it is to inherit more.
  signal(SIGPIPE, SIG_DFL);
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signo : launch.signals.blocked) sigaddset(&blocked, signo);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  for (const int signo : launch.signals.ignored) signal(signo, SIG_IGN);
  char* const envp[] = {nullptr};
  execve(argv[0], argv.data(), envp);
  _exit(127);
}

// The exit status (128 + the signal for a process a signal ended), or -1 when
// it has not ended within the limit (it is then killed).
inline int Finish(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Whether the process has ended, without collecting its status (Finish still
// can).
inline bool HasEnded(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

struct Outcome {
  std::string out, err;
  int status = -1;
};

struct Streams {
  bool keepInputOpen = false;     // standard input is not closed after `input`
  bool outputReaderGone = false;  // standard output: a pipe whose reader has gone
};

// Runs the program with `input` on a pipe and standard output and error on
// pipes.
inline Outcome RunProgram(std::vector<std::string> args, const std::string& input,
                          Streams streams = {}, Signals signals = {}) {
  Pipe in, out, err;
  if (streams.outputReaderGone) out.read.Close();
  Launch launch{std::move(args), in.read.fd, out.write.fd, err.write.fd, false, std::move(signals)};
  const pid_t pid = Start(launch);
  in.read.Close();
  out.write.Close();
  err.write.Close();
  // A program that ends before it reads (a numbered ending in its start-up)
  // has closed the pipe, perhaps before this write: its input is then not
  // taken, which is no failure of the run, and no signal may end the test.
  static const bool writesToGoneReadersFail = (signal(SIGPIPE, SIG_IGN), true);
  (void)writesToGoneReadersFail;
  if (!input.empty() && ::write(in.write.fd, input.data(), input.size()) < 0 && errno != EPIPE) {
    return {};
  }
  if (!streams.keepInputOpen) in.write.Close();
  Outcome outcome;
  // Standard error stays small; standard output is read to its end first.
  if (out.read.fd >= 0) outcome.out = ReadAll(out.read.fd);
  outcome.err = ReadAll(err.read.fd);
  outcome.status = Finish(pid);
  return outcome;
}

}  // namespace vetsi::testing
