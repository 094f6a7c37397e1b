// Synchronous signals turned into the fault records of the program's original
// platform, with its exception codes.
#include "platform/faults.h"

#include <dlfcn.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/auxv.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "platform/codepage.h"
#include "recovery_points.h"

// The program's own image, from the linker: its ELF header (the base of the
// module) and the end of its data.
extern "C" {
extern const char __ehdr_start[] __attribute__((weak, visibility("hidden")));
extern const char _end[] __attribute__((weak, visibility("hidden")));
}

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

uintptr_t InstructionAddress(const siginfo_t* info, const ucontext_t* context) {
#if defined(__x86_64__)
  (void)info;
  return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  (void)info;
  return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
  (void)info;
  return static_cast<uintptr_t>(context->uc_mcontext.pc);
#elif defined(__s390x__)
  (void)info;
  return static_cast<uintptr_t>(context->uc_mcontext.psw.addr);
#else
  // Elsewhere only the arithmetic and instruction faults name the instruction.
  (void)context;
  const bool dataFault = info->si_signo == SIGSEGV || info->si_signo == SIGBUS;
  return dataFault ? 0 : reinterpret_cast<uintptr_t>(info->si_addr);
#endif
}

// 0 where the CPU is not known: no access is then taken for an exhausted stack.
uintptr_t StackPointer(const ucontext_t* context) {
#if defined(__x86_64__)
  return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
  return static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(context->uc_mcontext.sp);
#elif defined(__s390x__)
  return static_cast<uintptr_t>(context->uc_mcontext.gregs[15]);
#else
  (void)context;
  return 0;
#endif
}

// The page-fault error code of x86 has the write bit; other CPUs report a read.
bool IsWrite(const ucontext_t* context) {
#if defined(__x86_64__) || defined(__i386__)
  return (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
  (void)context;
  return false;
#endif
}

// On x86 an instruction reserved for the kernel raises a general protection
// fault, which arrives as SIGSEGV from the kernel; the instruction tells it
// apart from a bad address: hlt, cli, sti, the port instructions, and the
// two-byte forms that reach control, debug and model-specific registers.
bool IsPrivilegedInstruction([[maybe_unused]] uintptr_t pc) {
#if defined(__x86_64__) || defined(__i386__)
  const auto* op = reinterpret_cast<const unsigned char*>(pc);
  const unsigned char first = op[0];
  if (first == 0xF4 || first == 0xFA || first == 0xFB) return true;
  if ((first >= 0xE4 && first <= 0xE7) || (first >= 0xEC && first <= 0xEF) ||
      (first >= 0x6C && first <= 0x6F)) {
    return true;
  }
  if (first == 0x0F) {
    const unsigned char second = op[1];
    return second == 0x06 || second == 0x08 || second == 0x09 ||
           (second >= 0x20 && second <= 0x23) || second == 0x30 || second == 0x32;
  }
#endif
  return false;
}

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
      if (info->si_signo == SIGSEGV && info->si_code == SI_KERNEL &&
          IsPrivilegedInstruction(record.address)) {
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

// The program's path as the system gives it, read once, at the first need:
// InstallFaultHandlers asks, so that a fault later finds it ready.
const char* ProgramPathBytes() {
  static char path[4096];
  static bool known = false;
  if (!known) {
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    // Without /proc (a chroot, a minimal container) the name the program was
    // started by stands in, so that a text never names an empty module.
    const auto* started =
        length > 0 ? nullptr : reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (started != nullptr) {
      size_t i = 0;
      for (; started[i] != '\0' && i + 1 < sizeof path; ++i) path[i] = started[i];
      path[i] = '\0';
    }
    known = true;
  }
  return path;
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

bool InProgram(uintptr_t address) {
  return __ehdr_start != nullptr && _end != nullptr &&
         address >= reinterpret_cast<uintptr_t>(__ehdr_start) &&
         address < reinterpret_cast<uintptr_t>(_end);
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
  if (InProgram(address)) {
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

ModuleInfo ProgramModule() { return {reinterpret_cast<uintptr_t>(__ehdr_start), ProgramPath()}; }

}  // namespace vetsi::platform
