// Synchronous signals turned into the fault records of the program's original
// platform, with its exception codes.
#include "platform/faults.h"

#include <dlfcn.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "linux/system_specific.h"
#include "platform/codepage.h"
#include "recovery_points.h"

namespace vetsi::platform {
namespace {

// The original platform's exception codes for the conditions a signal reports.
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kArrayBoundsExceeded = 0xC000008C;
constexpr uint32_t kFloatDivideByZero = 0xC000008E;
constexpr uint32_t kFloatInexactResult = 0xC000008F;
constexpr uint32_t kFloatInvalidOperation = 0xC0000090;
constexpr uint32_t kFloatOverflow = 0xC0000091;
constexpr uint32_t kFloatUnderflow = 0xC0000093;
constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kIntegerOverflow = 0xC0000095;
constexpr uint32_t kPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kStackOverflow = 0xC00000FD;
constexpr uint32_t kInvalidSystemService = 0xC000001C;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kBreakpoint = 0x80000003;
constexpr uint32_t kSingleStep = 0x80000004;

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// A bad access this close to the stack pointer is a stack that has run into
// its guard: frames are far smaller than this, and every mapped address near
// the stack pointer is the stack itself.
constexpr uintptr_t kStackReach = 64 * 1024;

// Big enough for the report of an exhausted stack, which runs on it.
alignas(16) char altStack[256 * 1024];

UnhandledFault unhandledFault = nullptr;
// What the signals did before, given back when the handlers are removed (a
// host such as a fuzzer or a sanitizer may have its own).
bool installed = false;
bool taken[std::size(kFaultSignals)] = {};  // the signals whose action is ours
struct sigaction previousActions[std::size(kFaultSignals)];
bool stackTaken = false;
stack_t previousStack;
volatile sig_atomic_t recording = 0;

uint32_t FloatFaultCode(int siCode) {
  switch (siCode) {
    case FPE_INTDIV:
      return kIntegerDivideByZero;
    case FPE_INTOVF:
      return kIntegerOverflow;
    case FPE_FLTDIV:
      return kFloatDivideByZero;
    case FPE_FLTOVF:
      return kFloatOverflow;
    case FPE_FLTUND:
      return kFloatUnderflow;
    case FPE_FLTRES:
      return kFloatInexactResult;
    case FPE_FLTSUB:
      return kArrayBoundsExceeded;
    default:  // FPE_FLTINV, and whatever a system adds
      return kFloatInvalidOperation;
  }
}

FaultRecord RecordOf(const siginfo_t* info, const ucontext_t* context) {
  FaultRecord record;
  record.address = InstructionAddress(info, context);
  const auto data = reinterpret_cast<uintptr_t>(info->si_addr);
  switch (info->si_signo) {
    case SIGSEGV:
    case SIGBUS: {
      if (info->si_signo == SIGSEGV && IsPrivilegedFault(info, record.address)) {
        record.code = kPrivilegedInstruction;
        break;
      }
      const uintptr_t sp = StackPointer(context);
      const uintptr_t distance = data >= sp ? data - sp : sp - data;
      if (info->si_signo == SIGSEGV && sp != 0 && distance < kStackReach) {
        record.code = kStackOverflow;
        break;
      }
      record.code = kAccessViolation;
      record.parameters[0] = IsWrite(context) ? 1 : 0;
      record.parameters[1] = data;
      break;
    }
    case SIGFPE:
      record.code = FloatFaultCode(info->si_code);
      break;
    case SIGILL:
      record.code = info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG
                        ? kPrivilegedInstruction
                        : kIllegalInstruction;
      break;
    case SIGTRAP:
      record.code = info->si_code == TRAP_TRACE ? kSingleStep : kBreakpoint;
      break;
    default:  // SIGSYS
      record.code = kInvalidSystemService;
      break;
  }
  return record;
}

// A fault signal that a process sent (kill, sigqueue, raise) is no fault of
// the program's own: it gets the action the program was given. Ignored, it is
// ignored, and this handler stays for the real faults; a host's own handler
// (a fuzzer's) is called; the default action ends the process.
void PassOn(int signo, siginfo_t* info, void* context) {
  const struct sigaction* previous = nullptr;
  for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
    if (kFaultSignals[i] == signo && taken[i]) previous = &previousActions[i];
  }
  if (previous != nullptr && previous->sa_handler == SIG_IGN) return;
  if (previous == nullptr || previous->sa_handler == SIG_DFL) {
    signal(signo, SIG_DFL);
    raise(signo);
    return;
  }
  if ((previous->sa_flags & SA_SIGINFO) != 0) {
    previous->sa_sigaction(signo, info, context);
  } else {
    previous->sa_handler(signo);
  }
}

void OnFault(int signo, siginfo_t* info, void* context) {
  if (info->si_code <= 0) {
    PassOn(signo, info, context);
    return;
  }
  if (recording != 0) {
    // A fault while the record of the last one is made (it reads the bytes of
    // the faulting instruction): nothing can be reported. Returning runs the
    // instruction again, now under the default action.
    signal(signo, SIG_DFL);
    return;
  }
  recording = 1;
  LastFault() = RecordOf(info, static_cast<const ucontext_t*>(context));
  recording = 0;
  if (RecoveryPoint* point = TakingPoint()) siglongjmp(*static_cast<sigjmp_buf*>(point->resume), 1);
  // The process ends in the handler of last resort.
  AbandonPoints();
  unhandledFault(LastFault());
  signal(signo, SIG_DFL);  // not reached: the handler of last resort ends the process
}

// The path in UTF-16, decoded only when a report asks for it.
std::u16string_view ProgramPath() {
  static char16_t path[4096];
  static size_t length = 0;
  static bool decoded = false;
  if (!decoded) {
    const std::string_view bytes = ProgramPathBytes();
    length = DecodeAnsi(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
    decoded = true;
  }
  return {path, length};
}

}  // namespace

const std::u16string_view kDirectorySeparators = u"/";
const std::u16string_view kNameSeparators = u"/";

void InstallFaultHandlers(UnhandledFault unhandled) {
  unhandledFault = unhandled;
  ProgramPathBytes();
  if (installed) return;
  stack_t stack = {};
  stack.ss_sp = altStack;
  stack.ss_size = sizeof altStack;
  // Without the alternate stack every fault but an exhausted stack is still
  // reported: the handlers are installed all the same.
  stackTaken = sigaltstack(&stack, &previousStack) == 0;
  struct sigaction action = {};
  action.sa_sigaction = OnFault;
  sigemptyset(&action.sa_mask);
  // SA_NODEFER: a fault inside the handler of last resort reaches it again,
  // which then ends the process at once; a blocked fault signal would kill it.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigset_t faults;
  sigemptyset(&faults);
  for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
    // A signal the system does not let us take keeps its action; it is then
    // not given back either.
    taken[i] = sigaction(kFaultSignals[i], &action, &previousActions[i]) == 0;
    sigaddset(&faults, kFaultSignals[i]);
  }
  // A mask is inherited across exec, and a fault whose signal is blocked ends
  // the process without a word: the faults are ours from here on, and stay
  // unblocked when the handlers are removed.
  pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
  installed = true;
}

void RemoveFaultHandlers() {
  if (!installed) return;
  // Failures are ignored: the actions that installation got back are always
  // accepted again, and the stack is refused only while it is in use, by the
  // handler of last resort, which ends the process right after.
  for (size_t i = 0; i < std::size(kFaultSignals); ++i) {
    if (taken[i]) sigaction(kFaultSignals[i], &previousActions[i], nullptr);
    taken[i] = false;
  }
  if (stackTaken) sigaltstack(&previousStack, nullptr);
  stackTaken = false;
  installed = false;
}

bool RunResumable(RecoveryPoint& point, void (*body)(void* context), void* context) {
  // A fault comes back here through siglongjmp, with the signal mask as it was.
  sigjmp_buf buffer;
  point.resume = &buffer;
  if (sigsetjmp(buffer, 1) != 0) return true;
  EnterPoint(point);
  body(context);
  return false;
}

bool FindModule(uintptr_t address, ModuleInfo& module) {
  if (InProgramImage(address)) {
    module = ProgramModule();
    return true;
  }
  // Outside the program's image (a shared library, the vDSO). The loader's
  // lock that dladdr takes is a recursive one, which the program's only
  // thread cannot wait on, so the handler of last resort may ask too.
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fname == nullptr) {
    return false;
  }
  // Another module's path, in UTF-16: valid until the next call, which is all
  // the single report that asks needs.
  static char16_t path[4096];
  const std::string_view bytes(info.dli_fname);
  module.base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  module.path = {path, DecodeAnsi(reinterpret_cast<const uint8_t*>(bytes.data()),
                                  std::min(bytes.size(), std::size(path)), path)};
  return true;
}

ModuleInfo ProgramModule() { return {ProgramImageBase(), ProgramPath()}; }

}  // namespace vetsi::platform
