// Processor faults as Windows, the program's original platform, reports them.
// A fault (a bad memory access, a division by zero, an illegal instruction, an
// exhausted stack) becomes a record with that platform's exception code, the
// address of the faulting instruction and the code's parameters, and goes
// either to the innermost recovery point or, when there is none, to the
// handler of last resort. On POSIX the faults arrive as synchronous signals,
// on Windows as exceptions.
#pragma once

#include <cstdint>
#include <string_view>

namespace vetsi::platform {

struct FaultRecord {
  uint32_t code = 0;
  uintptr_t address = 0;  // the faulting instruction
  // For an access violation: 1 for a write, 0 for a read; then the data address.
  uintptr_t parameters[2] = {0, 0};
};

// Called, on a stack of its own, for a fault that no recovery point takes. It
// must not return. A fault inside it calls it again.
using UnhandledFault = void (*)(const FaultRecord& fault);

// Takes over the faults, with a stack of its own for the last resort, so that
// an exhausted stack can still be reported. On POSIX these are the synchronous
// fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS), unblocked
// where the mask inherited from the parent blocks them; the same signal sent
// by a process is no fault and gets the action the program was given (an
// ignored one stays ignored). On Windows they are every exception the system raises, through a
// vectored handler; C++ exceptions and the informational codes that system
// libraries raise and handle themselves pass on. The program's path
// (ProgramModule) is read here, so that a fault later finds it ready.
void InstallFaultHandlers(UnhandledFault unhandled);
// Gives the signals' actions and the alternate stack back to what they were
// before; the fault signals stay unblocked.
void RemoveFaultHandlers();

// Runs body(context). A fault inside it returns to here when MayResume allows
// it: the frames between are abandoned (their cleanups do not run), `fault` is
// filled in and the result is true. Any other fault goes to the handler of
// last resort. An exception thrown by the body passes through unchanged.
bool RunWithFaultRecovery(void (*body)(void* context), void* context, FaultRecord& fault);

// Whether a fault may go back to a recovery point that was set while
// `inFlightAtEntry` exceptions were in flight (ExceptionsInFlight, taken when
// the point is set). Going back abandons the frames in between, and with them
// whatever they were half-way through changing. That is unsound while an
// exception thrown since is in flight (from its throw until a handler has
// begun: the unwinder's state, its first-use set-up included, would stay
// half-built and a later throw abort), and inside the C library's allocator
// (its lists half changed). There the fault counts as one outside every
// region. Every platform's fault handler asks this before it resumes; it reads
// two counters and is safe in a signal handler.
bool MayResume(int inFlightAtEntry);
int ExceptionsInFlight();

// Entered and left around every call into the C library's allocator (the
// program is linked so that its calls pass through counting wrappers).
void EnterAllocator();
void LeaveAllocator();

// The loaded module that holds an address: its base and the path of its file
// (for the program itself the executable's real path as the system reports it
// for the running process, not the name it was started by; only where the
// system cannot report it, that name), in UTF-16. The path stays valid for the
// life of the process. Allocates nothing.
struct ModuleInfo {
  uintptr_t base = 0;
  std::u16string_view path;
};
bool FindModule(uintptr_t address, ModuleInfo& module);

// The program's own module, as FindModule gives it for an address inside it.
ModuleInfo ProgramModule();

// What ends the directory part of a module's path: the last-resort text names
// the module after the last of kDirectorySeparators, the access-violation
// message after the last of kNameSeparators, which on Windows adds the colon
// of a drive. On POSIX both are "/"; on Windows "\" and "\:" (either character).
extern const std::u16string_view kDirectorySeparators;
extern const std::u16string_view kNameSeparators;

}  // namespace vetsi::platform
