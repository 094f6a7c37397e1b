// The fault probe's modes that need POSIX: the program on a stack of a chosen
// size, a fault where /proc cannot be read, and the program where SIGPIPE and
// SIGXFSZ cannot be ignored.
#include <errno.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string>

#include "process/fault_probe_modes.h"

namespace vetsi::testing {
namespace {

// Runs the program on a stack of `size` bytes with an inaccessible page right
// below it, as the stack of a process whose limit is that small, but the same
// in every run (no environment or address randomisation takes a part of it).
[[noreturn]] void ProgramOnStack(size_t size) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t mapped = page + (size + page - 1) / page * page;
  auto* base = static_cast<char*>(
      mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (base == MAP_FAILED || mprotect(base, page, PROT_NONE) != 0) std::abort();
  static ucontext_t caller, program;
  getcontext(&program);
  program.uc_stack.ss_sp = base + page;
  program.uc_stack.ss_size = size;
  program.uc_link = nullptr;
  makecontext(&program, &RunTheProgram, 0);
  swapcontext(&caller, &program);
  std::abort();  // not reached: the program ends the process
}

// Puts a system-call filter in place for the rest of the process.
void Filter(sock_filter* filter, size_t length) {
  sock_fprog program = {static_cast<unsigned short>(length), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::abort();
  }
}

// Makes every readlink fail as it does where /proc is not mounted.
void WithoutProc() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef SYS_readlink
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_readlink, 1, 0),
#endif
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_readlinkat, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  Filter(filter, std::size(filter));
}

// Makes every change to the action of SIGPIPE or SIGXFSZ fail.
void SignalsThatCannotBeIgnored() {
  // The low half of the first argument, the signal's number.
  constexpr size_t kSignalNumber =
      offsetof(seccomp_data, args) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rt_sigaction, 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kSignalNumber),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SIGPIPE, 1, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SIGXFSZ, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  Filter(filter, std::size(filter));
}

}  // namespace

void SystemMode(std::string_view where, std::string_view argument) {
  if (where == "stack") ProgramOnStack(std::stoul(std::string(argument)));
  if (where == "no-proc") WithoutProc();
  if (where == "no-ignore") {
    SignalsThatCannotBeIgnored();
    RunTheProgram();
  }
}

bool FaultsUnguarded(std::string_view where) { return where == "no-proc"; }

}  // namespace vetsi::testing
