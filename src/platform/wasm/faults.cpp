// Faults in WebAssembly. A bad access, an unreachable instruction or an
// exhausted stack traps, and the trap leaves the module for its host at once:
// nothing in the program runs after it, so no fault is ever handed to a
// recovery point or to the handler of last resort. What remains is what the
// program asks of the platform in any case: where a module starts and what it
// is called.
#include "platform/faults.h"

#include "recovery_points.h"

namespace vetsi::platform {

const std::u16string_view kDirectorySeparators = u"/";
const std::u16string_view kNameSeparators = u"/";

void InstallFaultHandlers(UnhandledFault) {}
void RemoveFaultHandlers() {}

bool RunResumable(RecoveryPoint& point, void (*body)(void* context), void* context) {
  EnterPoint(point);
  body(context);
  return false;
}

// The program is the one module; its code has no addresses in memory (a
// function's address is its index in the table), so the program's module
// starts at 0.
bool FindModule(uintptr_t, ModuleInfo& module) {
  module = ProgramModule();
  return true;
}

ModuleInfo ProgramModule() { return {0, u"vetsi"}; }

}  // namespace vetsi::platform
