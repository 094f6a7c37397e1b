// The error layer: what turns the support code's numbered errors, an exhausted
// memory and the processor's faults into error objects. It is present from the
// end of start-up until the process's end undoes start-up; outside that span
// no error object can be made and every error ends the process with a number.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "error_layer/fault_tables.h"
#include "errors/error_kinds.h"
#include "platform/faults.h"

namespace vetsi {

// Puts the host's floating-point unit back in its default state: flags clear,
// round to nearest, every exception masked. The program's own arithmetic is
// done in software in the mode FpuControlWord names and reads none of this
// state, so the reset cannot change a result; what it gives is a known unit
// for the few host double operations around that arithmetic, whatever the
// code before (a fault, a library that unmasked a trap) left in it.
void ResetFpu();

// What every raise is while the layer is absent: no error object can be
// made, and the process must end with `number` (its numbered ending, whose
// text names `address`). It is thrown, so that it goes up as any error does,
// to the process's last resort, which ends with it; the layer calls nothing
// above it.
struct NumberedEnding {
  int32_t number;
  const void* address;
};

// Installing makes the EOutOfMemory and EInvalidPointer objects (anew, when
// they exist); removing leaves them in place, unused, since the way out of the
// handler of last resort must not release memory. The process removes the
// layer before it installs its fault handlers and installs it as the last step
// of its start-up; code that runs without that process (a test) installs it
// itself.
void InstallErrorLayer();
void RemoveErrorLayer();

// Raises the error a reason names (only its low 7 bits count) at
// `raiseAddress`: 1 and 2 raise the objects made at installation, 3 to 26 a
// new object of their row in ErrorKindTable, 0 and 27 to 127 an EInOutError
// with nothing pending (code 0; the console raises its own I/O errors with
// RaiseIoError). With the layer absent, a NumberedEnding with the reason's
// number instead.
[[noreturn]] void RaiseByReason(ErrorReason reason, const void* raiseAddress);

// Raises the EInOutError of I/O status `code` with `message` at
// `raiseAddress`; with the layer absent, a NumberedEnding with the code.
[[noreturn]] void RaiseIoError(int32_t code, std::string message, const void* raiseAddress);

// A new error object for an exception record, of the kind MapFault gives its
// code; the kinds below EExternal keep the record.
std::unique_ptr<Exception> MakeFaultError(const ExceptionRecord& record);

// The kind and the message of that object, without making it: the message is
// written into `text` and takes no memory, so that the last resort can report
// a fault that struck inside the allocator. A longer message is cut. `module`
// is the module that holds the fault's address (null: none does), which the
// caller has looked up once for all it reports of the fault.
struct FaultText {
  char bytes[512];
};
ErrorKind FaultKind(const ExceptionRecord& record);
std::string_view FaultMessage(const ExceptionRecord& record, const platform::ModuleInfo* module,
                              FaultText& text);

// The record of a fault the platform caught.
ExceptionRecord ToExceptionRecord(const platform::FaultRecord& fault);

// What a guarded region does with a fault that reached it: the unit is reset;
// with the layer present the fault's object is raised here, otherwise the
// NumberedEnding of the fault's number.
[[noreturn]] void RaiseFault(const platform::FaultRecord& fault);

// Runs `body` as a guarded region: an exhausted memory and a processor fault
// inside it come out as error objects (EOutOfMemory, and MakeFaultError's
// object for the fault), so that a handler around the region catches them as
// it catches any other error. Frames between a fault and the region are
// abandoned without their cleanups; what they held is not released.
template <class Body>
void GuardedRegion(Body&& body) {
  using BodyType = std::remove_reference_t<Body>;
  platform::FaultRecord fault;
  bool faulted;
  try {
    faulted = platform::RunWithFaultRecovery(
        [](void* context) { (*static_cast<BodyType*>(context))(); },
        const_cast<void*>(static_cast<const void*>(std::addressof(body))), fault);
  } catch (const std::bad_alloc&) {
    // The allocation that failed is not known by its address.
    RaiseByReason(kReasonOutOfMemory, nullptr);
  }
  if (faulted) RaiseFault(fault);
}

}  // namespace vetsi
