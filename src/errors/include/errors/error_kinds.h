// The program's tree of error kinds: the library's kinds, with every kind
// that only the program raises below them. Every error the program raises is
// a C++ exception whose class mirrors its kind: a handler for a kind catches
// every kind below it. The kinds themselves are data (name, parent, message)
// in one table; the class tree is generated from that table, so a message or
// a parent changes in one row, never in a class body. The rows of the
// library's kinds take their texts from the library, and those kinds are the
// library's own classes, so that a handler in the program catches what the
// library raises.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "vetsi/errors.h"

namespace vetsi {

// The floating-point mode the program's arithmetic implements: 64-bit
// precision, round to nearest with ties to even; invalid operation, division
// by zero and overflow are live faults (they raise EInvalidOp, EZeroDivide,
// EOverflow); denormal operand, underflow and inexact result never fault.
inline constexpr uint16_t FpuControlWord = 0x1332;

// The enumerators bear the names of the kinds, the library's classes'
// names among them; they are scoped, so nothing is hidden.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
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
#pragma GCC diagnostic pop

struct ErrorKindInfo {
  ErrorKind kind;
  std::string_view name;  // letter for letter, as the report prints it
  ErrorKind parent;
  // The message of an object of this kind. Empty for a base kind, which is
  // never made itself; a template ("%x", "%s") for kinds whose message is
  // formatted when the object is made.
  std::string_view message;
};

// A row of a kind that the library defines, with the library's texts.
constexpr ErrorKindInfo LibraryRow(ErrorKind kind, const KindText& text, ErrorKind parent) {
  return {kind, text.name, parent, text.message};
}

// One row per kind, in the order of ErrorKind.
inline constexpr ErrorKindInfo kErrorKinds[] = {
    {ErrorKind::TObject, "TObject", ErrorKind::TObject, ""},
    LibraryRow(ErrorKind::Exception, kinds::kException, ErrorKind::TObject),
    {ErrorKind::EHeapException, "EHeapException", ErrorKind::Exception, ""},
    {ErrorKind::EOutOfMemory, "EOutOfMemory", ErrorKind::EHeapException, "Out of memory"},
    {ErrorKind::EInvalidPointer, "EInvalidPointer", ErrorKind::EHeapException,
     "Invalid pointer operation"},
    // The message of an I/O error comes from the I/O error table.
    {ErrorKind::EInOutError, "EInOutError", ErrorKind::Exception, "I/O error %d"},
    LibraryRow(ErrorKind::EExternal, kinds::kExternal, ErrorKind::Exception),
    {ErrorKind::EExternalException, "EExternalException", ErrorKind::EExternal,
     "External exception %x"},
    {ErrorKind::EIntError, "EIntError", ErrorKind::EExternal, ""},
    {ErrorKind::EDivByZero, "EDivByZero", ErrorKind::EIntError, "Division by zero"},
    {ErrorKind::ERangeError, "ERangeError", ErrorKind::EIntError, "Range check error"},
    {ErrorKind::EIntOverflow, "EIntOverflow", ErrorKind::EIntError, "Integer overflow"},
    LibraryRow(ErrorKind::EMathError, kinds::kMathError, ErrorKind::EExternal),
    LibraryRow(ErrorKind::EInvalidOp, kinds::kInvalidOp, ErrorKind::EMathError),
    LibraryRow(ErrorKind::EZeroDivide, kinds::kZeroDivide, ErrorKind::EMathError),
    LibraryRow(ErrorKind::EOverflow, kinds::kOverflow, ErrorKind::EMathError),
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

// The class of a kind: the library's classes for its kinds (and EInOutError's
// own, which carries a status code); every other kind a class below its
// parent's, made from its row.
template <ErrorKind K>
inline constexpr KindText kKindText{KindInfo(K).name, KindInfo(K).message};
template <ErrorKind K>
struct KindClass {
  using type = ErrorClass<typename KindClass<ParentOf(K)>::type, kKindText<K>>;
};
template <ErrorKind K>
using ErrorClassOf = typename KindClass<K>::type;

template <>
struct KindClass<ErrorKind::TObject> {
  using type = TObject;
};
template <>
struct KindClass<ErrorKind::Exception> {
  using type = Exception;
};
template <>
struct KindClass<ErrorKind::EExternal> {
  using type = EExternal;
};
template <>
struct KindClass<ErrorKind::EMathError> {
  using type = EMathError;
};
template <>
struct KindClass<ErrorKind::EInvalidOp> {
  using type = EInvalidOp;
};
template <>
struct KindClass<ErrorKind::EZeroDivide> {
  using type = EZeroDivide;
};
template <>
struct KindClass<ErrorKind::EOverflow> {
  using type = EOverflow;
};

// An I/O error carries the status code that raised it.
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, int32_t statusCode)
      : Exception(KindInfo(ErrorKind::EInOutError).name, std::move(message)),
        statusCode_(statusCode) {}
  int32_t StatusCode() const { return statusCode_; }

 protected:
  void ThrowCopy() const override { throw *this; }

 private:
  int32_t statusCode_;
};
template <>
struct KindClass<ErrorKind::EInOutError> {
  using type = EInOutError;
};

using EHeapException = ErrorClassOf<ErrorKind::EHeapException>;
using EOutOfMemory = ErrorClassOf<ErrorKind::EOutOfMemory>;
using EInvalidPointer = ErrorClassOf<ErrorKind::EInvalidPointer>;
using EExternalException = ErrorClassOf<ErrorKind::EExternalException>;
using EIntError = ErrorClassOf<ErrorKind::EIntError>;
using EDivByZero = ErrorClassOf<ErrorKind::EDivByZero>;
using ERangeError = ErrorClassOf<ErrorKind::ERangeError>;
using EIntOverflow = ErrorClassOf<ErrorKind::EIntOverflow>;
using EUnderflow = ErrorClassOf<ErrorKind::EUnderflow>;
using EAccessViolation = ErrorClassOf<ErrorKind::EAccessViolation>;
using EPrivilege = ErrorClassOf<ErrorKind::EPrivilege>;
using EControlC = ErrorClassOf<ErrorKind::EControlC>;
using EStackOverflow = ErrorClassOf<ErrorKind::EStackOverflow>;
using EInvalidCast = ErrorClassOf<ErrorKind::EInvalidCast>;
using EConvertError = ErrorClassOf<ErrorKind::EConvertError>;
using EVariantError = ErrorClassOf<ErrorKind::EVariantError>;
using EAssertionFailed = ErrorClassOf<ErrorKind::EAssertionFailed>;
using EAbstractError = ErrorClassOf<ErrorKind::EAbstractError>;
using EIntfCastError = ErrorClassOf<ErrorKind::EIntfCastError>;
using ESafecallException = ErrorClassOf<ErrorKind::ESafecallException>;
using EMonitor = ErrorClassOf<ErrorKind::EMonitor>;
using EMonitorLockException = ErrorClassOf<ErrorKind::EMonitorLockException>;
using ENoMonitorSupportException = ErrorClassOf<ErrorKind::ENoMonitorSupportException>;

// A new object of a kind chosen at run time, with the given message; null for
// a base kind and for EInOutError, which needs its status code.
std::unique_ptr<Exception> MakeError(ErrorKind kind, std::string message);

// Throws a new object of a kind chosen at run time (never a base kind, and not
// EInOutError, which needs its status code), with the given message and raise
// address. The thrown object's static type is the kind's own class, so
// handlers for any ancestor catch it.
[[noreturn]] void RaiseKind(ErrorKind kind, std::string message,
                            const void* raiseAddress = nullptr);

}  // namespace vetsi
