// The tree of error kinds. Every error the program raises is a C++ exception
// whose class mirrors its kind: a handler for a kind catches every kind below
// it. The kinds themselves are data (name, parent, message) in one table; the
// class tree is generated from that table, so a message or a parent changes in
// one row, never in a class body.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "vetsi/export.h"

namespace vetsi {

enum class ErrorKind : uint8_t {
  TObject,
  Exception,
  EHeapException,
  EOutOfMemory,
  EInvalidPointer,
  EInOutError,
  EExternal,
  EExternalException,
  EIntError,
  EDivByZero,
  ERangeError,
  EIntOverflow,
  EMathError,
  EInvalidOp,
  EZeroDivide,
  EOverflow,
  EUnderflow,
  EAccessViolation,
  EPrivilege,
  EControlC,
  EStackOverflow,
  EInvalidCast,
  EConvertError,
  EVariantError,
  EAssertionFailed,
  EAbstractError,
  EIntfCastError,
  ESafecallException,
  EMonitor,
  EMonitorLockException,
  ENoMonitorSupportException,
};

struct ErrorKindInfo {
  ErrorKind kind;
  std::string_view name;  // letter for letter, as the report prints it
  ErrorKind parent;
  // The message of an object of this kind. Empty for a base kind, which is
  // never made itself; a template ("%x", "%s") for kinds whose message is
  // formatted when the object is made.
  std::string_view message;
};

// One row per kind, in the order of ErrorKind.
inline constexpr ErrorKindInfo kErrorKinds[] = {
    {ErrorKind::TObject, "TObject", ErrorKind::TObject, ""},
    {ErrorKind::Exception, "Exception", ErrorKind::TObject, ""},
    {ErrorKind::EHeapException, "EHeapException", ErrorKind::Exception, ""},
    {ErrorKind::EOutOfMemory, "EOutOfMemory", ErrorKind::EHeapException, "Out of memory"},
    {ErrorKind::EInvalidPointer, "EInvalidPointer", ErrorKind::EHeapException,
     "Invalid pointer operation"},
    // The message of an I/O error comes from the I/O error table.
    {ErrorKind::EInOutError, "EInOutError", ErrorKind::Exception, "I/O error %d"},
    {ErrorKind::EExternal, "EExternal", ErrorKind::Exception, ""},
    {ErrorKind::EExternalException, "EExternalException", ErrorKind::EExternal,
     "External exception %x"},
    {ErrorKind::EIntError, "EIntError", ErrorKind::EExternal, ""},
    {ErrorKind::EDivByZero, "EDivByZero", ErrorKind::EIntError, "Division by zero"},
    {ErrorKind::ERangeError, "ERangeError", ErrorKind::EIntError, "Range check error"},
    {ErrorKind::EIntOverflow, "EIntOverflow", ErrorKind::EIntError, "Integer overflow"},
    {ErrorKind::EMathError, "EMathError", ErrorKind::EExternal, ""},
    {ErrorKind::EInvalidOp, "EInvalidOp", ErrorKind::EMathError,
     "Invalid floating point operation"},
    {ErrorKind::EZeroDivide, "EZeroDivide", ErrorKind::EMathError,
     "Floating point division by zero"},
    {ErrorKind::EOverflow, "EOverflow", ErrorKind::EMathError, "Floating point overflow"},
    {ErrorKind::EUnderflow, "EUnderflow", ErrorKind::EMathError, "Floating point underflow"},
    // Formatted with the fault's addresses when the object is made.
    {ErrorKind::EAccessViolation, "EAccessViolation", ErrorKind::EExternal, "Access violation"},
    {ErrorKind::EPrivilege, "EPrivilege", ErrorKind::EExternal, "Privileged instruction"},
    {ErrorKind::EControlC, "EControlC", ErrorKind::EExternal, "Control-C hit"},
    {ErrorKind::EStackOverflow, "EStackOverflow", ErrorKind::EExternal, "Stack overflow"},
    {ErrorKind::EInvalidCast, "EInvalidCast", ErrorKind::Exception, "Invalid class typecast"},
    {ErrorKind::EConvertError, "EConvertError", ErrorKind::Exception,
     "Format '%s' invalid or incompatible with argument"},
    // The variant errors' six messages are chosen by reason.
    {ErrorKind::EVariantError, "EVariantError", ErrorKind::Exception,
     "Invalid variant type conversion"},
    {ErrorKind::EAssertionFailed, "EAssertionFailed", ErrorKind::Exception, "Assertion failed"},
    {ErrorKind::EAbstractError, "EAbstractError", ErrorKind::Exception, "Abstract Error"},
    {ErrorKind::EIntfCastError, "EIntfCastError", ErrorKind::Exception, "Interface not supported"},
    {ErrorKind::ESafecallException, "ESafecallException", ErrorKind::Exception,
     "Exception in safecall method"},
    {ErrorKind::EMonitor, "EMonitor", ErrorKind::Exception, ""},
    {ErrorKind::EMonitorLockException, "EMonitorLockException", ErrorKind::EMonitor,
     "Object lock not owned"},
    {ErrorKind::ENoMonitorSupportException, "ENoMonitorSupportException", ErrorKind::EMonitor,
     "Monitor support function not initialized"},
};

constexpr const ErrorKindInfo& KindInfo(ErrorKind kind) {
  return kErrorKinds[static_cast<uint8_t>(kind)];
}
constexpr ErrorKind ParentOf(ErrorKind kind) { return KindInfo(kind).parent; }
constexpr bool IsBaseKind(ErrorKind kind) { return KindInfo(kind).message.empty(); }
// True when `kind` is `ancestor` or lies below it in the tree.
constexpr bool DescendsFrom(ErrorKind kind, ErrorKind ancestor) {
  for (;;) {
    if (kind == ancestor) return true;
    if (kind == ErrorKind::TObject) return false;
    kind = ParentOf(kind);
  }
}

// The root of every error object, also of objects outside the Exception tree.
class VETSI_REALTEXT_API TObject {
 public:
  virtual ~TObject() = default;
  // The name of the object's most derived kind.
  virtual std::string_view KindName() const = 0;
  // Throws a copy of the object as its most derived class, so that a handler
  // for any of its kinds catches it. The copy allocates nothing of its own.
  [[noreturn]] void Raise() const {
    ThrowCopy();
    std::terminate();  // not reached: ThrowCopy always throws
  }
  // The code address at which the program raised the object (null when unknown).
  const void* RaiseAddress() const { return raiseAddress_; }
  void SetRaiseAddress(const void* address) { raiseAddress_ = address; }

 protected:
  virtual void ThrowCopy() const = 0;

 private:
  const void* raiseAddress_ = nullptr;
};

// The system's record of a processor fault, kept by the kinds below EExternal.
struct ExceptionRecord {
  uint32_t code = 0;
  uintptr_t address = 0;  // the fault address
  uintptr_t parameters[2] = {0, 0};
};

template <ErrorKind K>
class VETSI_REALTEXT_API ErrorClass;

// `Exception`: every error the dialogue reports derives from it.
template <>
class VETSI_REALTEXT_API ErrorClass<ErrorKind::Exception> : public TObject {
 public:
  ErrorKind Kind() const { return kind_; }
  std::string_view KindName() const override { return KindInfo(kind_).name; }
  const std::string& MessageText() const { return *message_; }

 protected:
  ErrorClass(ErrorKind kind, std::string message)
      : kind_(kind), message_(std::make_shared<const std::string>(std::move(message))) {}

 private:
  ErrorKind kind_;
  // Shared between an object and the copies that raising it makes: raising the
  // object kept for an exhausted memory must not need memory.
  std::shared_ptr<const std::string> message_;
};
using Exception = ErrorClass<ErrorKind::Exception>;

// The kinds made from operating-system exceptions keep the system's record.
template <>
class VETSI_REALTEXT_API ErrorClass<ErrorKind::EExternal> : public Exception {
 public:
  const ExceptionRecord& Record() const { return record_; }
  void SetRecord(const ExceptionRecord& record) { record_ = record; }

 protected:
  ErrorClass(ErrorKind kind, std::string message) : Exception(kind, std::move(message)) {}

 private:
  ExceptionRecord record_;
};

// An I/O error carries the status code that raised it.
template <>
class VETSI_REALTEXT_API ErrorClass<ErrorKind::EInOutError> : public Exception {
 public:
  ErrorClass(std::string message, int32_t statusCode)
      : Exception(ErrorKind::EInOutError, std::move(message)), statusCode_(statusCode) {}
  int32_t StatusCode() const { return statusCode_; }

 protected:
  void ThrowCopy() const override { throw *this; }

 private:
  int32_t statusCode_;
};

// Every other kind: a class below its parent's class. Kinds with a message can
// be made, with the table's message or with a formatted one; base kinds only
// serve as classes to catch.
template <ErrorKind K>
class VETSI_REALTEXT_API ErrorClass : public ErrorClass<ParentOf(K)> {
  using Parent = ErrorClass<ParentOf(K)>;

 public:
  ErrorClass() requires(!IsBaseKind(K)) : Parent(K, std::string(KindInfo(K).message)) {}
  explicit ErrorClass(std::string message) requires(!IsBaseKind(K))
      : Parent(K, std::move(message)) {}

 protected:
  ErrorClass(ErrorKind kind, std::string message) : Parent(kind, std::move(message)) {}
  void ThrowCopy() const override { throw *this; }
};

using EHeapException = ErrorClass<ErrorKind::EHeapException>;
using EOutOfMemory = ErrorClass<ErrorKind::EOutOfMemory>;
using EInvalidPointer = ErrorClass<ErrorKind::EInvalidPointer>;
using EInOutError = ErrorClass<ErrorKind::EInOutError>;
using EExternal = ErrorClass<ErrorKind::EExternal>;
using EExternalException = ErrorClass<ErrorKind::EExternalException>;
using EIntError = ErrorClass<ErrorKind::EIntError>;
using EDivByZero = ErrorClass<ErrorKind::EDivByZero>;
using ERangeError = ErrorClass<ErrorKind::ERangeError>;
using EIntOverflow = ErrorClass<ErrorKind::EIntOverflow>;
using EMathError = ErrorClass<ErrorKind::EMathError>;
using EInvalidOp = ErrorClass<ErrorKind::EInvalidOp>;
using EZeroDivide = ErrorClass<ErrorKind::EZeroDivide>;
using EOverflow = ErrorClass<ErrorKind::EOverflow>;
using EUnderflow = ErrorClass<ErrorKind::EUnderflow>;
using EAccessViolation = ErrorClass<ErrorKind::EAccessViolation>;
using EPrivilege = ErrorClass<ErrorKind::EPrivilege>;
using EControlC = ErrorClass<ErrorKind::EControlC>;
using EStackOverflow = ErrorClass<ErrorKind::EStackOverflow>;
using EInvalidCast = ErrorClass<ErrorKind::EInvalidCast>;
using EConvertError = ErrorClass<ErrorKind::EConvertError>;
using EVariantError = ErrorClass<ErrorKind::EVariantError>;
using EAssertionFailed = ErrorClass<ErrorKind::EAssertionFailed>;
using EAbstractError = ErrorClass<ErrorKind::EAbstractError>;
using EIntfCastError = ErrorClass<ErrorKind::EIntfCastError>;
using ESafecallException = ErrorClass<ErrorKind::ESafecallException>;
using EMonitor = ErrorClass<ErrorKind::EMonitor>;
using EMonitorLockException = ErrorClass<ErrorKind::EMonitorLockException>;
using ENoMonitorSupportException = ErrorClass<ErrorKind::ENoMonitorSupportException>;

// A new object of a kind chosen at run time, with the given message; null for
// a base kind and for EInOutError, which needs its status code.
VETSI_REALTEXT_API std::unique_ptr<Exception> MakeError(ErrorKind kind, std::string message);

// Throws a new object of a kind chosen at run time (never a base kind, and not
// EInOutError, which needs its status code), with the given message and raise
// address. The thrown object's static type is the kind's own class, so
// handlers for any ancestor catch it.
[[noreturn]] VETSI_REALTEXT_API void RaiseKind(ErrorKind kind, std::string message,
                                               const void* raiseAddress = nullptr);

}  // namespace vetsi
