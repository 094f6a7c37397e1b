// peak_rss FD PROGRAM ARGS...: runs PROGRAM and writes its peak resident set in
// KiB, as a decimal line, to descriptor FD; exits as PROGRAM did.
//
// The kernel counts into a process's peak the memory of the image it replaced
// at exec, so a program started straight from a large test process inherits
// that process's size. Started from this small helper instead, the peak is the
// program's own (or this helper's, which is far below any limit we check).

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 125;
  const int reportFd = std::atoi(argv[1]);
  const pid_t pid = fork();
  if (pid < 0) return 126;
  if (pid == 0) {
    close(reportFd);
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that kills us on a hang kills the program
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 126;
  }
  dprintf(reportFd, "%ld\n", usage.ru_maxrss);
  close(reportFd);
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    std::raise(WTERMSIG(status));
  }
  return WEXITSTATUS(status);
}
