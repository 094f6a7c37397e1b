// What the POSIX fault handlers need that POSIX does not define: here Linux's
// (the signal codes, /proc), ELF's (the image's bounds from the linker) and
// glibc's (the machine context's registers). A port to another POSIX system
// writes these for it, in a folder of its own beside this one.
#pragma once

#include <signal.h>
#include <ucontext.h>

#include <cstdint>

namespace vetsi::platform {

// From the machine context of a fault signal: the faulting instruction's
// address (where the CPU is not known, that of an arithmetic or instruction
// fault, 0 for a bad access), the stack pointer (0 where not known: no access
// is then taken for an exhausted stack), and whether a bad access was a
// write (where the CPU does not say, a read).
uintptr_t InstructionAddress(const siginfo_t* info, const ucontext_t* context);
uintptr_t StackPointer(const ucontext_t* context);
bool IsWrite(const ucontext_t* context);

// Whether a SIGSEGV is an instruction reserved for the kernel (the original
// platform's privileged instruction) rather than a bad address.
bool IsPrivilegedFault(const siginfo_t* info, uintptr_t pc);

// The program's path as the system gives it, read once, at the first need:
// InstallFaultHandlers asks, so that a fault later finds it ready. Callable
// from a signal handler after that.
const char* ProgramPathBytes();

// The program's own image in memory: where it starts (its module's base) and
// whether an address lies inside it.
uintptr_t ProgramImageBase();
bool InProgramImage(uintptr_t address);

}  // namespace vetsi::platform
