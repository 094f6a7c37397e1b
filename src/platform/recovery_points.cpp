// The chain of recovery points that every system's fault handler reads.
#include "recovery_points.h"

namespace vetsi::platform {
namespace {

// A fault handler reads these, so they are volatile.
RecoveryPoint* volatile innermost = nullptr;
FaultRecord lastFault;

}  // namespace

void EnterPoint(RecoveryPoint& point) { innermost = &point; }

RecoveryPoint* TakingPoint() {
  RecoveryPoint* point = innermost;
  return point != nullptr && MayResume(point->inFlightAtEntry) ? point : nullptr;
}

void AbandonPoints() { innermost = nullptr; }

FaultRecord& LastFault() { return lastFault; }

bool RunWithFaultRecovery(void (*body)(void* context), void* context, FaultRecord& fault) {
  RecoveryPoint point;
  point.outer = innermost;
  point.inFlightAtEntry = ExceptionsInFlight();
  // Unlinks the point however the body is left: normally, by an exception, or
  // by a fault that came back to the point.
  struct Unlink {
    RecoveryPoint* point;
    ~Unlink() { innermost = point->outer; }
  } unlink{&point};
  if (!RunResumable(point, body, context)) return false;
  fault = lastFault;
  return true;
}

}  // namespace vetsi::platform
