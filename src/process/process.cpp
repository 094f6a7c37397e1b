#include "process/process.h"

#include <csignal>
#include <cstdlib>
#include <new>
#include <utility>

#include "console/console_stream.h"
#include "console/io_status.h"
#include "error_layer/address_text.h"
#include "error_layer/error_layer.h"
#include "platform/faults.h"
#include "platform/platform.h"
#include "last_resort_text.h"

namespace vetsi {

int32_t ExitStatus = 0;
const void* PendingErrorAddress = nullptr;

namespace {

// The number of the numbered ending for an error that reaches the last resort
// while no error object can be made.
constexpr int32_t kUnhandledErrorNumber = 217;
// An address in no module is shown relative to where the program's code
// starts in its original image format, one page above the module's base.
constexpr uintptr_t kCodeOffset = 0x1000;

bool numberedEnding = false;
// The exit status of a failure whose number the system would not keep.
constexpr int32_t kLostStatus = 255;

// The last resort's buffers. They are static: the report may run on a stack
// that is all but exhausted, and it may be restarted for an error of its own,
// which abandons the text of the first.
LastResortText lastResortText;
char lastResortBytes[kLastResortBytes];
FaultText faultMessage;
IoMessageText ioMessage;

// How far start-up has come: the end undoes only what it did.
enum class StartedUpTo { Nothing, Streams, ErrorLayer };
StartedUpTo started = StartedUpTo::Nothing;

void WriteToStandard(platform::StdStream which, const void* bytes, uint32_t count) {
  platform::Platform& system = platform::System();
  platform::Handle handle;
  if (system.StandardHandle(which, handle) != 0) return;
  system.Write(handle, static_cast<const uint8_t*>(bytes), count);  // failures are ignored
}

// The text of the pending numbered ending, if there is one (a null address
// has none). It is taken before it is written, so that it is written once
// even when a fault interrupts its write.
void WritePendingText() {
  const void* address = std::exchange(PendingErrorAddress, nullptr);
  if (address == nullptr) return;
  char text[kRuntimeErrorTextLength];
  BuildRuntimeErrorText(ExitStatus, reinterpret_cast<uintptr_t>(address), text);
  WriteToStandard(platform::StdStream::Output, text, kRuntimeErrorTextLength);
  WriteToStandard(platform::StdStream::Output, "\r\n", 2);
}

[[noreturn]] void Exit() {
  platform::System().ExitProcess(ProcessExitStatus(ExitStatus, numberedEnding));
  std::abort();  // not reached: the platform's exit does not return
}

// The numbered ending with nothing else: no write-out, no shut-down. For a
// fault inside the last resort or inside a numbered ending, after which
// nothing of the process can be trusted. A numbered ending already under way
// keeps its number and writes no second text.
[[noreturn]] void EndAtOnce(int32_t number, const void* address) {
  if (!numberedEnding) {
    numberedEnding = true;
    ExitStatus = number;
    PendingErrorAddress = address;
  }
  WritePendingText();
  Exit();
}

// The last-resort text for an error of `kind` with `message`, raised at
// `address`, then EndProgram(1). Takes no memory and throws nothing, so that
// it also serves a fault that left the allocator or the unwinder unusable.
[[noreturn]] void ReportLastResort(std::string_view kind, std::string_view message,
                                   const void* address) {
  // What standard output holds goes out before the report; a failure there is
  // the error reported instead, as if raised here. The failed write emptied
  // the buffer, so nothing more is pending after it.
  ConsoleOut.WriteOutBuffer();
  if (IoStatus != 0) {
    kind = KindInfo(ErrorKind::EInOutError).name;
    message = IoErrorMessage(TakeIoStatus(), ioMessage);
    address = reinterpret_cast<const void*>(&ReportUnhandled);
  }
  const auto raw = reinterpret_cast<uintptr_t>(address);
  platform::ModuleInfo module;
  uintptr_t shown;
  if (platform::FindModule(raw, module)) {
    shown = raw - module.base;
  } else {
    module = platform::ProgramModule();
    shown = raw == 0 ? 0 : raw - kCodeOffset;
  }
  BuildLastResortText(kind, ModuleFileName(module.path, platform::kDirectorySeparators), shown,
                      message, lastResortText);
  const size_t count = EncodeOem(lastResortText, lastResortBytes);
  WriteToStandard(platform::StdStream::Error, lastResortBytes, static_cast<uint32_t>(count));
  WriteToStandard(platform::StdStream::Error, "\r\n", 2);
  EndProgram(1);
}

void StartStreams() {
  ResetFpu();
  ConsoleIn.Reset();
  ConsoleOut.Reset();
  ConsoleErr.Reset();
  // The code pages are the system's, read when the program is loaded; the
  // process-wide settings of the system (what a broken pipe or a file-size
  // limit does to a write) belong here.
  platform::System().PrepareProcess();
}

void CloseStreams() {
  ConsoleIn.CloseStream();
  ConsoleOut.CloseStream();
  ConsoleErr.CloseStream();
}

// Undoes what start-up has done, the last first.
void ShutDown() {
  if (started == StartedUpTo::ErrorLayer) RemoveErrorLayer();
  if (started != StartedUpTo::Nothing) CloseStreams();
  started = StartedUpTo::Nothing;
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
  static volatile std::sig_atomic_t reporting = 0;
  ResetFpu();
  const ExceptionRecord record = ToExceptionRecord(fault);
  const auto* address = reinterpret_cast<const void*>(record.address);
  if (reporting != 0) EndAtOnce(FaultNumber(record.code), address);
  reporting = 1;
  if (!ErrorLayerPresent()) EndWithErrorNumber(FaultNumber(record.code), address);
  ReportLastResort(KindInfo(FaultKind(record)).name, FaultMessage(record, faultMessage), address);
}

// Reports one error that reached the last resort; raises the error of the
// report itself, if it has one.
[[noreturn]] void ReportOnce(const std::exception_ptr& error) {
  // Where an error has no raise address of its own, the texts name this
  // code's: a null address would leave a numbered ending without its text.
  const auto* here = reinterpret_cast<const void*>(&ReportOnce);
  try {
    std::rethrow_exception(error);
  } catch (const TObject& object) {
    const void* address = object.RaiseAddress() != nullptr ? object.RaiseAddress() : here;
    if (!ErrorLayerPresent()) EndWithErrorNumber(kUnhandledErrorNumber, address);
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
    if (!ErrorLayerPresent()) EndWithErrorNumber(kUnhandledErrorNumber, here);
    ReportUnhandled(foreign, here);
  }
}

void CheckStandardOutput(const void* address) {
  if (IoStatus != 0) RaiseByReason(kReasonIoError, address);
}

}  // namespace

int32_t ProcessExitStatus(int32_t status, bool numbered) {
  if (status == 0 && !numbered) return 0;
  return status != 0 && platform::KeepsExitStatus(status) ? status : kLostStatus;
}

void StartProgram() {
  ConnectProcess({
      &EndWithErrorNumber,
      [](const ExceptionRecord& record) {
        // A fault a guarded region passed on without the error layer.
        EndWithErrorNumber(FaultNumber(record.code), reinterpret_cast<const void*>(record.address));
      },
  });
  // No error object can be made until start-up has installed the error layer:
  // a fault from here on, the installation of the fault handlers included,
  // ends with its number.
  RemoveErrorLayer();
  // The handler of last resort, from here to the process's exit. (Installing
  // the fault handlers also reads the program's path, which its text names.)
  std::set_terminate(&OnTerminate);
  platform::InstallFaultHandlers(&OnUnhandledFault);
  numberedEnding = false;
  IoStatus = 0;
  try {
    StartStreams();
    started = StartedUpTo::Streams;
    InstallErrorLayer();
    started = StartedUpTo::ErrorLayer;
  } catch (...) {
    ShutDown();
    throw;
  }
}

void EndProgram(int32_t status) {
  ExitStatus = status;
  if (PendingErrorAddress != nullptr) {
    ConsoleOut.WriteOutBuffer();  // its status is not examined
    WritePendingText();
  }
  if (ExitStatus == 0 && !numberedEnding && ErrorLayerPresent()) {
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
  if (numberedEnding) EndAtOnce(number, address);
  numberedEnding = true;
  ExitStatus = number;
  PendingErrorAddress = address;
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
                   error != nullptr ? std::string_view(error->MessageText()) : "", address);
}

}  // namespace vetsi
