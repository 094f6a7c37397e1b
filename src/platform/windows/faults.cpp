// Processor faults as Windows reports them: exceptions, taken by a vectored
// handler before any frame-based handler sees them. The records are the
// system's own; nothing needs mapping.
#include "platform/faults.h"

#include <malloc.h>
#include <windows.h>

#include <tuple>

#include "recovery_points.h"

namespace vetsi::platform {
namespace {

constexpr DWORD kStackOverflow = EXCEPTION_STACK_OVERFLOW;

// Big enough for the last resort, which runs on it: the stack of the fault
// may be exhausted.
alignas(16) char reserveStack[256 * 1024];

// Where a guarded region goes on after a fault: the processor's state as the
// region left it, put back in place of the fault's.
struct Resume {
  CONTEXT context;
  volatile bool faulted = false;
};

UnhandledFault unhandledFault = nullptr;
PVOID handler = nullptr;
volatile bool onReserveStack = false;

// A program's own exceptions (C++ exceptions among them) carry the customer
// bit; the codes of success, information (a debug string, a thread's name)
// and the like are raised by system libraries that handle them themselves.
// Everything else is a fault, of the processor or reported by the system.
bool IsFault(DWORD code) {
  constexpr DWORD kSeverityAboveInformation = 0x80000000;
  constexpr DWORD kCustomerBit = 0x20000000;
  return (code & kSeverityAboveInformation) != 0 && (code & kCustomerBit) == 0;
}

FaultRecord RecordOf(const EXCEPTION_RECORD& exception) {
  FaultRecord record;
  record.code = exception.ExceptionCode;
  record.address = reinterpret_cast<uintptr_t>(exception.ExceptionAddress);
  // An access violation: the kind of access, then the data address.
  for (DWORD i = 0; i < 2 && i < exception.NumberParameters; ++i) {
    record.parameters[i] = exception.ExceptionInformation[i];
  }
  return record;
}

// Entered with nothing to return to, on the reserve stack. The thread's stack
// bounds are moved onto it first: the system dispatches an exception that the
// report raises (and catches) only within them.
[[noreturn]] void ReportOnReserveStack() {
  auto* bounds = reinterpret_cast<NT_TIB*>(NtCurrentTeb());
  bounds->StackLimit = reserveStack;
  bounds->StackBase = reserveStack + sizeof reserveStack;
  unhandledFault(LastFault());
  ExitProcess(LastFault().code);  // not reached: the last resort ends the process
}

// A context's stack and instruction pointers. Their names are the 32-bit
// build's only lines of its own in the fault path: Wine here runs only 64-bit
// programs, so no test runs them.
auto StackAndInstructionPointers(CONTEXT& context) {
#if defined(_WIN64)
  return std::tie(context.Rsp, context.Rip);
#else
  return std::tie(context.Esp, context.Eip);
#endif
}

// Continues the faulting thread in ReportOnReserveStack, with the stack
// pointer aligned as a call would leave it and a null return address.
void MoveOntoReserveStack(CONTEXT& context) {
  constexpr uintptr_t kRoom = 64;  // above the entry: the callee's argument area
  const uintptr_t top = reinterpret_cast<uintptr_t>(reserveStack + sizeof reserveStack) - kRoom;
  const uintptr_t entry = top - sizeof(void*);
  *reinterpret_cast<void**>(entry) = nullptr;
  StackAndInstructionPointers(context) =
      std::tuple(entry, reinterpret_cast<uintptr_t>(&ReportOnReserveStack));
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& exception = *pointers->ExceptionRecord;
  if (!IsFault(exception.ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
  LastFault() = RecordOf(exception);
  if (RecoveryPoint* point = TakingPoint()) {
    auto& resume = *static_cast<Resume*>(point->resume);
    *pointers->ContextRecord = resume.context;
    resume.faulted = true;
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  // An attached debugger takes a fault that no region catches.
  if (IsDebuggerPresent()) return EXCEPTION_CONTINUE_SEARCH;
  // The process ends in the handler of last resort: no region takes a fault
  // any more, not even one inside that handler, which is called again for it
  // where it stands.
  AbandonPoints();
  if (onReserveStack) unhandledFault(LastFault());
  onReserveStack = true;
  MoveOntoReserveStack(*pointers->ContextRecord);
  return EXCEPTION_CONTINUE_EXECUTION;
}

std::u16string_view PathOf(HMODULE module, char16_t* path, DWORD capacity) {
  const DWORD length = GetModuleFileNameW(module, reinterpret_cast<LPWSTR>(path), capacity);
  return {path, length < capacity ? length : 0};
}

// The program's own path, read once.
std::u16string_view ProgramPath() {
  static char16_t path[MAX_PATH * 8];
  static const std::u16string_view known = PathOf(nullptr, path, sizeof path / sizeof path[0]);
  return known;
}

}  // namespace

const std::u16string_view kDirectorySeparators = u"\\";
const std::u16string_view kNameSeparators = u"\\:";

void InstallFaultHandlers(UnhandledFault unhandled) {
  unhandledFault = unhandled;
  ProgramPath();
  if (handler == nullptr) handler = AddVectoredExceptionHandler(1, &OnException);
}

void RemoveFaultHandlers() {
  if (handler == nullptr) return;
  RemoveVectoredExceptionHandler(handler);
  handler = nullptr;
}

bool RunResumable(RecoveryPoint& point, void (*body)(void* context), void* context) {
  Resume resume;
  point.resume = &resume;
  // Returns a second time, with `faulted` set, when a fault resumes here.
  RtlCaptureContext(&resume.context);
  if (resume.faulted) {
    // An exhausted stack lost its guard page to the fault: put it back, so
    // that the next overflow is caught again.
    if (LastFault().code == kStackOverflow) _resetstkoflw();
    return true;
  }
  EnterPoint(point);
  body(context);
  return false;
}

bool FindModule(uintptr_t address, ModuleInfo& module) {
  HMODULE handle;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(address), &handle)) {
    return false;
  }
  if (handle == GetModuleHandleW(nullptr)) {
    module = ProgramModule();
    return true;
  }
  // Another module's path: valid until the next call, which is all the single
  // report that asks needs.
  static char16_t path[MAX_PATH * 8];
  module.base = reinterpret_cast<uintptr_t>(handle);
  module.path = PathOf(handle, path, sizeof path / sizeof path[0]);
  return true;
}

ModuleInfo ProgramModule() {
  return {reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr)), ProgramPath()};
}

}  // namespace vetsi::platform
