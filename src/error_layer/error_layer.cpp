#include "error_layer/error_layer.h"

#include <cfenv>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "error_layer/address_text.h"
#include "platform/codepage.h"

namespace vetsi {
namespace {

IoStatusLinks ioStatus;
ProcessLinks process;
bool layerPresent = false;
// Made when the layer is installed, so that reporting an exhausted memory
// needs none; raising one throws a copy that shares the message.
std::unique_ptr<EOutOfMemory> outOfMemory;
std::unique_ptr<EInvalidPointer> invalidPointer;

// Present from the start for code that runs without the process.
const bool installedAtLoad = (InstallErrorLayer(), true);

[[noreturn]] void EndWithNumber(int32_t number, const void* address) {
  if (process.endWithErrorNumber != nullptr) process.endWithErrorNumber(number, address);
  std::abort();  // no process: the layer cannot have been removed
}

std::string AddressText(uintptr_t address) {
  std::string text(kAddressDigits, '0');
  WriteAddressDigits(address, text.data());
  return text;
}

std::string CodeText(uint32_t code) {
  std::string text;
  do {
    text.insert(text.begin(), kHexDigits[code & 0xF]);
    code >>= 4;
  } while (code != 0);
  return text;
}

// Fills the two-character placeholders of a message template ("%p", "%s",
// "%x") in order with the given texts.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  auto value = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && value != values.end()) {
      text.append(*value++);
      ++i;
    } else {
      text.push_back(pattern[i]);
    }
  }
  return text;
}

std::string AccessViolationMessage(const ExceptionRecord& record) {
  const std::string_view access = record.parameters[0] != 0 ? kAccessWrite : kAccessRead;
  const std::string faultAddress = AddressText(record.address);
  const std::string dataAddress = AddressText(record.parameters[1]);
  platform::ModuleInfo module;
  if (platform::FindModule(record.address, module)) {
    const std::string name =
        platform::EncodeAnsi(ModuleFileName(module.path, platform::kNameSeparators));
    return Fill(kAccessViolationInModule, {faultAddress, name, access, dataAddress});
  }
  return Fill(kAccessViolationNoModule, {faultAddress, access, dataAddress});
}

}  // namespace

void ResetFpu() { std::fesetenv(FE_DFL_ENV); }

void ConnectIoStatus(const IoStatusLinks& links) { ioStatus = links; }

void ConnectProcess(const ProcessLinks& links) { process = links; }

void InstallErrorLayer() {
  outOfMemory = std::make_unique<EOutOfMemory>();
  invalidPointer = std::make_unique<EInvalidPointer>();
  layerPresent = true;
}

void RemoveErrorLayer() {
  layerPresent = false;
  outOfMemory.reset();
  invalidPointer.reset();
}

bool ErrorLayerPresent() { return layerPresent; }

void RaiseByReason(ErrorReason reason, const void* raiseAddress) {
  reason &= 0x7F;
  const bool tableReason = reason >= kFirstTableReason && reason <= kLastTableReason;
  if (!layerPresent) {
    int32_t number = reason;
    if (reason == kReasonIoError) {
      number = ioStatus.pending != nullptr ? ioStatus.pending() : 0;
    } else if (reason == kReasonExternalException) {
      number = kOtherFaultNumber;  // never raised by number; ended like an unknown fault
    } else if (reason <= kLastTableReason) {
      number = ReasonNumbers[reason];
    }
    EndWithNumber(number, raiseAddress);
  }
  if (reason == kReasonOutOfMemory || reason == kReasonInvalidPointer) {
    TObject& kept = reason == kReasonOutOfMemory ? static_cast<TObject&>(*outOfMemory)
                                                 : static_cast<TObject&>(*invalidPointer);
    kept.SetRaiseAddress(raiseAddress);
    kept.Raise();
  }
  if (tableReason) {
    const TExceptRec& row = ErrorKindRow(reason);
    RaiseKind(row.kind, std::string(row.message), raiseAddress);
  }
  // Reason 0 and every reason beyond the table: the pending I/O status.
  const int32_t code = ioStatus.take != nullptr ? ioStatus.take() : 0;
  EInOutError error(ioStatus.message != nullptr ? ioStatus.message(code) : std::string(), code);
  error.SetRaiseAddress(raiseAddress);
  error.Raise();
}

std::unique_ptr<Exception> MakeFaultError(const ExceptionRecord& record) {
  const ErrorReason reason = MapFault(record.code);
  const TExceptRec& row = ErrorKindRow(reason);
  std::string message;
  if (reason == kReasonAccessViolation) {
    message = AccessViolationMessage(record);
  } else if (reason == kReasonExternalException) {
    message = Fill(row.message, {CodeText(record.code)});
  } else {
    message = row.message;
  }
  std::unique_ptr<Exception> error = MakeError(row.kind, std::move(message));
  if (auto* external = dynamic_cast<EExternal*>(error.get())) external->SetRecord(record);
  return error;
}

ExceptionRecord ToExceptionRecord(const platform::FaultRecord& fault) {
  ExceptionRecord record;
  record.code = fault.code;
  record.address = fault.address;
  record.parameters[0] = fault.parameters[0];
  record.parameters[1] = fault.parameters[1];
  return record;
}

void RaiseFault(const platform::FaultRecord& fault) {
  ResetFpu();
  const ExceptionRecord record = ToExceptionRecord(fault);
  if (!layerPresent) {
    // No region catches without the layer: the fault goes on outwards.
    if (process.unhandledFault != nullptr) process.unhandledFault(record);
    std::abort();
  }
  std::unique_ptr<Exception> error = MakeFaultError(record);
  error->Raise();
}

}  // namespace vetsi
