#include "error_layer/error_layer.h"

#include <algorithm>
#include <cfenv>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "error_layer/address_text.h"
#include "platform/codepage.h"

namespace vetsi {
namespace {

// Set by the one who installs the layer, the process's start-up or a test.
bool layerPresent = false;
// Made when the layer is installed, so that reporting an exhausted memory
// needs none; raising one throws a copy that shares the message.
std::unique_ptr<EOutOfMemory> outOfMemory;
std::unique_ptr<EInvalidPointer> invalidPointer;

// The code in uppercase hexadecimal without leading zeros, in `digits`.
std::string_view CodeText(uint32_t code, char (&digits)[8]) {
  size_t start = sizeof digits;
  do {
    digits[--start] = kHexDigits[code & 0xF];
    code >>= 4;
  } while (code != 0);
  return {digits + start, sizeof digits - start};
}

// Fills the two-character placeholders of a message template ("%p", "%s",
// "%x") in order with the given texts; what does not fit the text is cut.
std::string_view Fill(std::string_view pattern, std::initializer_list<std::string_view> values,
                      FaultText& text) {
  size_t length = 0;
  const auto append = [&](std::string_view part) {
    const size_t count = std::min(part.size(), sizeof text.bytes - length);
    part.copy(text.bytes + length, count);
    length += count;
  };
  auto value = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && value != values.end()) {
      append(*value++);
      ++i;
    } else {
      append(pattern.substr(i, 1));
    }
  }
  return {text.bytes, length};
}

std::string_view AccessViolationMessage(const ExceptionRecord& record,
                                        const platform::ModuleInfo* module, FaultText& text) {
  const std::string_view access = record.parameters[0] != 0 ? kAccessWrite : kAccessRead;
  char faultAddress[kAddressDigits];
  char dataAddress[kAddressDigits];
  WriteAddressDigits(record.address, faultAddress);
  WriteAddressDigits(record.parameters[1], dataAddress);
  const std::string_view fault(faultAddress, kAddressDigits);
  const std::string_view data(dataAddress, kAddressDigits);
  if (module != nullptr) {
    // The name in the ANSI code page, no more of it than the text can hold.
    const std::u16string_view wide = ModuleFileName(module->path, platform::kNameSeparators);
    char name[sizeof text.bytes];
    const size_t units = std::min(wide.size(), sizeof name / platform::kMaxBytesPerUnit);
    const std::string_view encoded(name, platform::EncodeAnsi(wide.substr(0, units), name));
    return Fill(kAccessViolationInModule, {fault, encoded, access, data}, text);
  }
  return Fill(kAccessViolationNoModule, {fault, access, data}, text);
}

}  // namespace

void ResetFpu() { std::fesetenv(FE_DFL_ENV); }

void InstallErrorLayer() {
  outOfMemory = std::make_unique<EOutOfMemory>();
  invalidPointer = std::make_unique<EInvalidPointer>();
  layerPresent = true;
}

void RemoveErrorLayer() {
  // The two objects stay until the layer is installed again: removing it is
  // also the way out of the handler of last resort, which may run after a
  // fault inside the allocator and so must not release memory.
  layerPresent = false;
}

void RaiseByReason(ErrorReason reason, const void* raiseAddress) {
  reason &= 0x7F;
  const bool tableReason = reason >= kFirstTableReason && reason <= kLastTableReason;
  if (!layerPresent) {
    int32_t number = reason;
    if (reason == kReasonExternalException) {
      number = kOtherFaultNumber;  // never raised by number; ended like an unknown fault
    } else if (reason <= kLastTableReason) {
      number = ReasonNumbers[reason];
    }
    throw NumberedEnding{number, raiseAddress};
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
  // Reason 0 and every reason beyond the table: an I/O error, of which the
  // layer knows no code.
  FaultText text;
  RaiseIoError(0, std::string(Fill(KindInfo(ErrorKind::EInOutError).message, {"0"}, text)),
               raiseAddress);
}

void RaiseIoError(int32_t code, std::string message, const void* raiseAddress) {
  if (!layerPresent) throw NumberedEnding{code, raiseAddress};
  EInOutError error(std::move(message), code);
  error.SetRaiseAddress(raiseAddress);
  error.Raise();
}

ErrorKind FaultKind(const ExceptionRecord& record) {
  return ErrorKindRow(MapFault(record.code)).kind;
}

std::string_view FaultMessage(const ExceptionRecord& record, const platform::ModuleInfo* module,
                              FaultText& text) {
  const ErrorReason reason = MapFault(record.code);
  const TExceptRec& row = ErrorKindRow(reason);
  if (reason == kReasonAccessViolation) return AccessViolationMessage(record, module, text);
  if (reason == kReasonExternalException) {
    char digits[8];
    return Fill(row.message, {CodeText(record.code, digits)}, text);
  }
  return row.message;
}

std::unique_ptr<Exception> MakeFaultError(const ExceptionRecord& record) {
  FaultText text;
  platform::ModuleInfo module;
  const bool inModule = platform::FindModule(record.address, module);
  std::unique_ptr<Exception> error = MakeError(
      FaultKind(record), std::string(FaultMessage(record, inModule ? &module : nullptr, text)));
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
    throw NumberedEnding{FaultNumber(record.code), reinterpret_cast<const void*>(record.address)};
  }
  std::unique_ptr<Exception> error = MakeFaultError(record);
  error->Raise();
}

}  // namespace vetsi
