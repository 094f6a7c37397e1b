#include "process/process.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "console/console_stream.h"
#include "console/io_status.h"
#include "error_layer/address_text.h"
#include "error_layer/error_layer.h"
#include "last_resort_text.h"
#include "platform/faults.h"
#include "platform/platform.h"

namespace vetsi {
namespace {

// The number of the numbered ending for an error that reaches the last resort
// while no error object can be made.
constexpr int32_t kUnhandledErrorNumber = 217;
// An address in no module is shown relative to where the program's code
// starts in its original image format, one page above the module's base.
constexpr uintptr_t kCodeOffset = 0x1000;

// The exit status of a failure whose number the system would not keep.
constexpr int32_t kLostStatus = 255;

// The last resort's buffers. They are static: the report may run on a stack
// that is all but exhausted, and it may be restarted for an error of its own,
// which abandons the text of the first.
LastResortText lastResortText;
char lastResortBytes[kLastResortBytes];
FaultText faultMessage;
IoMessageText ioMessage;

// How a run goes from start-up to the exit. Its one state is `run`, and this
// table is every step it takes. Start-up and ShutDown move `started`; the two
// Begin functions below move `ending`; EndProgram sets the status it is given,
// and WritePendingText takes the pending text once.
//
// Start-up (StartProgram), in this order. A failing step undoes the steps
// before it (ShutDown), and its error goes on to the last resort.
//   1. the error layer is removed: from here every error ends numbered
//   2. the handlers of last resort are put in place (terminate, faults)
//   3. started: Nothing -> Streams      the streams reset, the process prepared
//   4. started: Streams -> ErrorLayer   the error layer installed: errors are
//                                       objects; the dialogue runs
//
// The endings. `ending` only ever moves down this list: None, ReportingFault,
// Numbered.
//   ending          event                     then
//   None            EndProgram(status)        the pending text; for status 0
//                                             the write-out and its check (a
//                                             refusal raises: the last resort);
//                                             ShutDown; the exit
//   None            an error left the         OutermostHandler: the last-resort
//                   dialogue                  text, then EndProgram(1); without
//                                             the layer EndWithErrorNumber(217);
//                                             a NumberedEnding (raised without
//                                             the layer) EndWithErrorNumber(its
//                                             number). An error of the report
//                                             takes its place and is reported
//                                             in turn
//   None            a fault no region takes   -> ReportingFault; reported as an
//                                             error that left the dialogue,
//                                             without the layer
//                                             EndWithErrorNumber(its number)
//   None or         EndWithErrorNumber        -> Numbered, with the number and
//   ReportingFault                            the address of the text;
//                                             EndProgram(number)
//   ReportingFault  a fault                   EndAtOnce with its number
//   Numbered        a fault or a numbered     EndAtOnce, which keeps the first
//                   ending                    number and text
//   any             EndAtOnce                 -> Numbered if it was not; the
//                                             pending text; the exit, with
//                                             nothing undone

// How far start-up has come: the end undoes only what it did.
enum class StartedUpTo : uint8_t { Nothing, Streams, ErrorLayer };
// The ending under way that a further error must not start again.
enum class Ending : uint8_t { None, ReportingFault, Numbered };

struct RunState {
  // The system that start-up was handed, set there: the endings reach it also
  // from the handler of last resort, which takes no arguments.
  platform::Platform* system = nullptr;
  StartedUpTo started = StartedUpTo::Nothing;
  Ending ending = Ending::None;
  int32_t status = 0;  // set only on the way out
  // The address of a numbered ending whose text is still to be written (null:
  // none).
  const void* pendingAddress = nullptr;
};
RunState run;

// Begins the numbered ending of `number`; false when one is already under way.
bool BeginNumberedEnding(int32_t number, const void* address) {
  if (run.ending == Ending::Numbered) return false;
  run.ending = Ending::Numbered;
  run.status = number;
  run.pendingAddress = address;
  return true;
}

// Begins the report of a fault; false when a fault is reported or a numbered
// ending runs already.
bool BeginFaultReport() {
  if (run.ending != Ending::None) return false;
  run.ending = Ending::ReportingFault;
  return true;
}

void WriteToStandard(platform::StdStream which, const void* bytes, uint32_t count) {
  platform::Platform& system = *run.system;
  platform::Handle handle;
  if (system.StandardHandle(which, handle) != 0) return;
  system.Write(handle, static_cast<const uint8_t*>(bytes), count);  // failures are ignored
}

// The text of the pending numbered ending, if there is one (a null address
// has none). It is taken before it is written, so that it is written once
// even when a fault interrupts its write.
void WritePendingText() {
  const void* address = std::exchange(run.pendingAddress, nullptr);
  if (address == nullptr) return;
  char text[kRuntimeErrorTextLength];
  BuildRuntimeErrorText(run.status, reinterpret_cast<uintptr_t>(address), text);
  WriteToStandard(platform::StdStream::Output, text, kRuntimeErrorTextLength);
  WriteToStandard(platform::StdStream::Output, "\r\n", 2);
}

[[noreturn]] void Exit() {
  run.system->ExitProcess(ProcessExitStatus(run.status, run.ending == Ending::Numbered));
  std::abort();  // not reached: the platform's exit does not return
}

// The numbered ending with nothing else: no write-out, no shut-down. For a
// fault inside the last resort or inside a numbered ending, after which
// nothing of the process can be trusted. A numbered ending already under way
// keeps its number and writes no second text.
[[noreturn]] void EndAtOnce(int32_t number, const void* address) {
  BeginNumberedEnding(number, address);
  WritePendingText();
  Exit();
}

// Where an address lies, as the last resort shows it: the module that holds
// it and the offset into it; an address in no module is shown in the
// program's, relative to where its code starts.
struct Place {
  platform::ModuleInfo module;
  bool inModule;
  uintptr_t shown;
};

Place Locate(const void* address) {
  const auto raw = reinterpret_cast<uintptr_t>(address);
  Place place;
  place.inModule = platform::FindModule(raw, place.module);
  if (place.inModule) {
    place.shown = raw - place.module.base;
  } else {
    place.module = platform::ProgramModule();
    place.shown = raw == 0 ? 0 : raw - kCodeOffset;
  }
  return place;
}

// The last-resort text for an error of `kind` with `message`, raised at
// `place`, then EndProgram(1). Takes no memory and throws nothing, so that it
// also serves a fault that left the allocator or the unwinder unusable.
[[noreturn]] void ReportLastResort(std::string_view kind, std::string_view message, Place place) {
  // What standard output holds goes out before the report; a failure there is
  // the error reported instead, as if raised here. The failed write emptied
  // the buffer, so nothing more is pending after it.
  ConsoleOut.WriteOutBuffer();
  if (IoStatus != 0) {
    kind = KindInfo(ErrorKind::EInOutError).name;
    message = IoErrorMessage(TakeIoStatus(), ioMessage);
    place = Locate(reinterpret_cast<const void*>(&ReportUnhandled));
  }
  BuildLastResortText(kind, ModuleFileName(place.module.path, platform::kDirectorySeparators),
                      place.shown, message, lastResortText);
  const size_t count = EncodeOem(lastResortText, lastResortBytes);
  WriteToStandard(platform::StdStream::Error, lastResortBytes, static_cast<uint32_t>(count));
  WriteToStandard(platform::StdStream::Error, "\r\n", 2);
  EndProgram(1);
}

// Whether error objects can be made: start-up has installed the error layer
// and the end has not yet removed it.
bool ErrorObjectsAvailable() { return run.started == StartedUpTo::ErrorLayer; }

void StartStreams() {
  ResetFpu();
  ConsoleIn.Reset(*run.system);
  ConsoleOut.Reset(*run.system);
  ConsoleErr.Reset(*run.system);
  // The code pages are the system's, read when the program is loaded; the
  // process-wide settings of the system (what a broken pipe or a file-size
  // limit does to a write) belong here.
  run.system->PrepareProcess();
}

void CloseStreams() {
  ConsoleIn.CloseStream();
  ConsoleOut.CloseStream();
  ConsoleErr.CloseStream();
}

// Undoes what start-up has done, the last first. Each step counts as undone
// before it runs: an error inside it sees the state it leaves, and the ending
// that follows does not run it again.
void ShutDown() {
  if (run.started == StartedUpTo::ErrorLayer) {
    run.started = StartedUpTo::Streams;
    RemoveErrorLayer();
  }
  if (run.started == StartedUpTo::Streams) {
    run.started = StartedUpTo::Nothing;
    CloseStreams();
  }
}

void RemoveOutermostHandler() {
  std::set_terminate(nullptr);
  platform::RemoveFaultHandlers();
}

// An exception that left a function that may not throw, or one thrown while
// the last resort itself was unwinding: still an error that nothing caught.
[[noreturn]] void OnTerminate() {
  if (std::exception_ptr error = std::current_exception()) OutermostHandler(error);
  std::abort();
}

// A processor fault that no guarded region takes: outside every region, or
// where going back into one is unsound (inside a throw or the allocator).
// Runs on the fault's alternate stack, where it may have interrupted anything:
// its report makes no error object and throws nothing. A fault while another
// error is reported is reported in its place, as any error of the report is;
// but a fault while a fault is reported ends at once as a numbered ending: its
// report could fault in turn, and so without end.
void OnUnhandledFault(const platform::FaultRecord& fault) {
  ResetFpu();
  const ExceptionRecord record = ToExceptionRecord(fault);
  const auto* address = reinterpret_cast<const void*>(record.address);
  if (!BeginFaultReport()) EndAtOnce(FaultNumber(record.code), address);
  if (!ErrorObjectsAvailable()) EndWithErrorNumber(FaultNumber(record.code), address);
  // The fault's module, looked up once for its message and its place.
  const Place place = Locate(address);
  ReportLastResort(KindInfo(FaultKind(record)).name,
                   FaultMessage(record, place.inModule ? &place.module : nullptr, faultMessage),
                   place);
}

// Reports one error that reached the last resort; raises the error of the
// report itself, if it has one.
[[noreturn]] void ReportOnce(const std::exception_ptr& error) {
  // Where an error has no raise address of its own, the texts name this
  // code's: a null address would leave a numbered ending without its text.
  const auto* here = reinterpret_cast<const void*>(&ReportOnce);
  try {
    std::rethrow_exception(error);
  } catch (const NumberedEnding& ending) {
    // Raised while the error layer was absent.
    EndWithErrorNumber(ending.number, ending.address);
  } catch (const TObject& object) {
    const void* address = object.RaiseAddress() != nullptr ? object.RaiseAddress() : here;
    if (!ErrorObjectsAvailable()) EndWithErrorNumber(kUnhandledErrorNumber, address);
    ReportUnhandled(object, address);
  } catch (const std::bad_alloc&) {
    // The memory service's failure is the kept EOutOfMemory (or, with the
    // layer gone, its numbered ending): raised here, it is reported next.
    RaiseByReason(kReasonOutOfMemory, here);
  } catch (...) {
    // An exception of no kind of the program's tree: reported as an object
    // outside Exception, without a message.
    struct Foreign final : TObject {
      std::string_view KindName() const override { return "TObject"; }
      void ThrowCopy() const override { throw *this; }
    } foreign;
    if (!ErrorObjectsAvailable()) EndWithErrorNumber(kUnhandledErrorNumber, here);
    ReportUnhandled(foreign, here);
  }
}

void CheckStandardOutput(const void* address) {
  if (IoStatus != 0) RaisePendingIoStatusAt(address);
}

}  // namespace

int32_t ProcessExitStatus(int32_t status, bool numbered) {
  if (status == 0 && !numbered) return 0;
  return status != 0 && platform::KeepsExitStatus(status) ? status : kLostStatus;
}

void StartProgram(platform::Platform& system) {
  run = RunState{&system};
  // No error object can be made until start-up has installed the error layer:
  // a fault from here on, the installation of the fault handlers included,
  // ends with its number.
  RemoveErrorLayer();
  // The handler of last resort, from here to the process's exit. (Installing
  // the fault handlers also reads the program's path, which its text names.)
  std::set_terminate(&OnTerminate);
  // The one way up from below that is kept, set here once: a fault arrives
  // in a signal handler (a vectored handler on Windows), which takes no
  // arguments and which nothing calls, so the platform must be told whom to
  // hand it to.
  platform::InstallFaultHandlers(&OnUnhandledFault);
  IoStatus = 0;
  try {
    StartStreams();
    run.started = StartedUpTo::Streams;
    InstallErrorLayer();
    run.started = StartedUpTo::ErrorLayer;
  } catch (...) {
    ShutDown();
    throw;
  }
}

void EndProgram(int32_t status) {
  run.status = status;
  if (run.pendingAddress != nullptr) {
    ConsoleOut.WriteOutBuffer();  // its status is not examined
    WritePendingText();
  }
  if (status == 0 && run.ending != Ending::Numbered && ErrorObjectsAvailable()) {
    // A run that succeeded must not lose its output without a word: what
    // standard output still holds goes out now, and a refusal is an error
    // like any other that leaves the dialogue. Only a reader that has gone
    // away wanted nothing more; that refusal stays silent.
    ConsoleOut.WriteOutBuffer();
    if (IoStatus == platform::kPipeClosing) TakeIoStatus();
    CheckStandardOutput(reinterpret_cast<const void*>(&EndProgram));
  }
  ShutDown();
  RemoveOutermostHandler();
  Exit();
}

void EndWithErrorNumber(int32_t number, const void* address) {
  // An error while a numbered ending runs (a fault in the write of its text)
  // ends the process at once, with the first ending's number and text.
  if (!BeginNumberedEnding(number, address)) EndAtOnce(number, address);
  EndProgram(number);
}

void OutermostHandler() { OutermostHandler(std::current_exception()); }

void OutermostHandler(std::exception_ptr error) {
  // An error raised while one is reported (the write-out of standard output
  // failing) takes its place, and the report starts again for it.
  for (;;) {
    try {
      ResetFpu();
      ReportOnce(error);
    } catch (...) {
      error = std::current_exception();
    }
  }
}

void ReportUnhandled(const TObject& object, const void* address) {
  const auto* error = dynamic_cast<const Exception*>(&object);
  ReportLastResort(object.KindName(),
                   error != nullptr ? std::string_view(error->MessageText()) : "", Locate(address));
}

}  // namespace vetsi
