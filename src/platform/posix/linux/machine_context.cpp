// The signal's machine context as glibc lays it out on Linux, for each CPU
// the program is built for: the registers a fault record needs.
#include <signal.h>
#include <ucontext.h>

#include "linux/system_specific.h"

namespace vetsi::platform {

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

bool IsWrite(const ucontext_t* context) {
#if defined(__x86_64__) || defined(__i386__)
  return (context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
  (void)context;
  return false;
#endif
}

namespace {

// hlt, cli, sti, the port instructions, and the two-byte forms that reach
// control, debug and model-specific registers.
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
}  // namespace

bool IsPrivilegedFault(const siginfo_t* info, uintptr_t pc) {
  // Linux sends a general protection fault as SIGSEGV with SI_KERNEL, the
  // code it also gives other faults with no address of their own.
  return info->si_code == SI_KERNEL && IsPrivilegedInstruction(pc);
}

}  // namespace vetsi::platform
