// When a fault may go back into a guarded region: the same rule for every
// platform, from counters that neutral code keeps.
#include <csignal>
#include <exception>

#include "platform/faults.h"

namespace vetsi::platform {
namespace {

// Calls into the allocator that have not returned yet. A signal handler reads
// it, so it is a volatile sig_atomic_t.
volatile std::sig_atomic_t allocatorDepth = 0;

}  // namespace

int ExceptionsInFlight() {
  // The C++ runtime counts a throw from its start until a handler begins;
  // reading the count takes nothing but the thread's own storage.
  return std::uncaught_exceptions();
}

bool MayResume(int inFlightAtEntry) {
  return allocatorDepth == 0 && ExceptionsInFlight() <= inFlightAtEntry;
}

void EnterAllocator() { allocatorDepth = allocatorDepth + 1; }
void LeaveAllocator() { allocatorDepth = allocatorDepth - 1; }

}  // namespace vetsi::platform
