// The recovery points of the guarded regions, the same on every system: their
// chain, which point takes a fault, and the record of the fault that came
// back. Only the resume itself, how the processor gets back to a point, is
// each system's own (RunResumable and its fault handler).
#pragma once

#include "platform/faults.h"

namespace vetsi::platform {

struct RecoveryPoint {
  RecoveryPoint* outer = nullptr;
  int inFlightAtEntry = 0;  // exceptions in flight when the point was set
  // Where the processor goes back to, in the system's own form.
  void* resume = nullptr;
};

// Each system's: sets `point.resume` to here, makes the point the innermost
// (EnterPoint) and runs body(context). True when a fault came back to it.
bool RunResumable(RecoveryPoint& point, void (*body)(void* context), void* context);

void EnterPoint(RecoveryPoint& point);

// The point that takes a fault now: the innermost, if MayResume lets a fault
// go back to it; otherwise null.
RecoveryPoint* TakingPoint();
// For a fault that goes to the handler of last resort: from here no point
// takes a fault, not even one inside that handler.
void AbandonPoints();

// The record of the last fault, which the fault handler fills in before it
// resumes at a point.
FaultRecord& LastFault();

}  // namespace vetsi::platform
