// A test program for the fault paths that no input to the dialogue reaches:
// real processor faults and a failed allocation, inside a guarded region with
// the dialogue's own report, outside every region, and while no error object
// can be made; and the whole dialogue on a stack of a chosen size. Its
// arguments name the fault.
#include <errno.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "dialogue/dialogue.h"
#include "error_layer/error_layer.h"
#include "error_layer/real_faults.h"
#include "process/process.h"

namespace {

// Which allocations fail: the next one only, or every one from then on (the
// memory stays exhausted while the error is reported).
enum class Failing { None, Next, Every };
Failing failing = Failing::None;

using vetsi::testing::DivideByZero;
using vetsi::testing::ExhaustStack;
using vetsi::testing::WriteLowAddress;

void AllocateFailing(Failing how) {
  failing = how;
  // Through a volatile pointer: the pair of new and delete may not be elided.
  char* volatile block = new char[64];
  delete[] block;
}

// A fault in a cleanup that runs while an exception thrown past it is in
// flight, before any handler has begun.
void FaultWhileUnwinding() {
  struct FaultsWhenLeft {
    ~FaultsWhenLeft() { WriteLowAddress(); }
  };
  try {
    FaultsWhenLeft left;
    throw 1;
  } catch (int) {
  }
}

// A fault inside the C library's allocator: it reads the header of the block
// below the pointer it is given.
void FaultInsideTheAllocator() {
  void* volatile bad = reinterpret_cast<void*>(uintptr_t{0x10});
  std::free(bad);
}

void Fault(std::string_view name) {
  if (name == "segv") WriteLowAddress();
  if (name == "intdiv") DivideByZero();
  if (name == "stack") ExhaustStack();
  if (name == "oom") AllocateFailing(Failing::Next);
  if (name == "exhausted") AllocateFailing(Failing::Every);
  if (name == "unwinding") FaultWhileUnwinding();
  if (name == "allocator") FaultInsideTheAllocator();
  if (name == "segv-no-memory") {
    failing = Failing::Every;  // and the report of the fault must still be made
    WriteLowAddress();
  }
}

// The program as main.cpp runs it.
void Program() {
  try {
    vetsi::RunDialogue();
  } catch (...) {
    vetsi::OutermostHandler();
  }
}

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
  makecontext(&program, &Program, 0);
  swapcontext(&caller, &program);
  std::abort();  // not reached: the program ends the process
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
  sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::abort();
  }
}

}  // namespace

void* operator new(std::size_t size) {
  if (failing != Failing::None) {
    if (failing == Failing::Next) failing = Failing::None;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// fault_probe guarded <fault>     the fault inside the dialogue's kind of region
// fault_probe unguarded <fault>   the fault after start-up, outside every region
// fault_probe no-layer <fault>    the same with the error layer removed
// fault_probe no-proc <fault>     unguarded, with readlink failing as without /proc
// fault_probe start oom           an allocation of the start-up fails
// fault_probe stack <bytes>       the program, on a stack of that size
int main(int argc, char** argv) {
  const std::string_view where = argc > 1 ? argv[1] : "";
  const std::string_view fault = argc > 2 ? argv[2] : "";
  if (where == "stack") ProgramOnStack(std::stoul(std::string(fault)));
  if (where == "no-proc") WithoutProc();
  try {
    if (where == "start") failing = Failing::Next;
    vetsi::StartProgram();
    if (where == "no-layer") vetsi::RemoveErrorLayer();
    if (where == "unguarded" || where == "no-layer" || where == "no-proc") Fault(fault);
    try {
      vetsi::GuardedRegion([&] {
        if (where == "guarded") Fault(fault);
      });
    } catch (const vetsi::Exception& error) {
      vetsi::ReportError(error);
    }
    vetsi::EndProgram(0);
  } catch (...) {
    vetsi::OutermostHandler();
  }
}
