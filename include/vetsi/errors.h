// The errors the conversion library raises. Each is a C++ exception whose
// class mirrors its kind, and every kind derives from std::exception: catch
// `const std::exception&` and `what()` gives the message, or catch a kind to
// take it and every kind below it:
//
//   std::exception
//     TObject                 the root of every error object
//       Exception             every error with a message
//         EExternal           errors of the arithmetic, with a fault record
//           EMathError        every floating-point fault
//             EInvalidOp      an operation on a NaN or an unsupported encoding
//             EZeroDivide     a nonzero value divided by zero
//             EOverflow       a result beyond the range of its format
//
// Reading raises only EOverflow; Extended's operators raise all three.
// Programs built on the library may add kinds of their own below these
// classes.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vetsi/export.h"
#include "vetsi/version.h"

namespace vetsi {

// The root of every error object. `what()` is std::exception's own for
// objects that carry no message; every Exception gives its message.
class VETSI_REALTEXT_API TObject : public std::exception {
 public:
  // The name of the object's most derived kind, such as "EOverflow".
  virtual std::string_view KindName() const = 0;
  // Throws a copy of the object as its most derived class, so that a handler
  // for any of its kinds catches it. The copy allocates nothing of its own.
  [[noreturn]] void Raise() const {
    ThrowCopy();
    std::terminate();  // not reached: ThrowCopy always throws
  }
  // The code address at which a program raised the object; null when unknown
  // (the library's own errors leave it null).
  const void* RaiseAddress() const { return raiseAddress_; }
  void SetRaiseAddress(const void* address) { raiseAddress_ = address; }

 protected:
  virtual void ThrowCopy() const = 0;

 private:
  const void* raiseAddress_ = nullptr;
};

// The name and message of a kind. A kind without a message is a base kind:
// a class to catch, never made itself.
struct KindText {
  std::string_view name;  // letter for letter, as a report prints it
  std::string_view message;
};

// The library's kinds, one row each.
namespace kinds {
inline constexpr KindText kException{"Exception", ""};
inline constexpr KindText kExternal{"EExternal", ""};
inline constexpr KindText kMathError{"EMathError", ""};
inline constexpr KindText kInvalidOp{"EInvalidOp", "Invalid floating point operation"};
inline constexpr KindText kZeroDivide{"EZeroDivide", "Floating point division by zero"};
inline constexpr KindText kOverflow{"EOverflow", "Floating point overflow"};
}  // namespace kinds

// Every error with a message derives from Exception.
class VETSI_REALTEXT_API Exception : public TObject {
 public:
  std::string_view KindName() const override { return kindName_; }
  // The message, such as "Floating point overflow".
  const std::string& MessageText() const { return *message_; }
  // The same message, for handlers of std::exception.
  const char* what() const noexcept override { return message_->c_str(); }

 protected:
  Exception(std::string_view kindName, std::string message)
      : kindName_(kindName), message_(std::make_shared<const std::string>(std::move(message))) {}

 private:
  std::string_view kindName_;
  // Shared between an object and the copies that raising it makes: raising an
  // object kept for an exhausted memory must not need memory.
  std::shared_ptr<const std::string> message_;
};

// A processor fault's record as the operating system reports it: the
// exception code, the fault address and the system's two parameters. The
// library's own errors leave it zero; a program that turns real faults into
// error objects fills it in.
struct ExceptionRecord {
  uint32_t code = 0;
  uintptr_t address = 0;
  uintptr_t parameters[2] = {0, 0};
};

// The kinds that stand for processor faults keep the fault's record.
class VETSI_REALTEXT_API EExternal : public Exception {
 public:
  const ExceptionRecord& Record() const { return record_; }
  void SetRecord(const ExceptionRecord& record) { record_ = record; }

 protected:
  EExternal(std::string_view kindName, std::string message)
      : Exception(kindName, std::move(message)) {}

 private:
  ExceptionRecord record_;
};

// A kind below `Parent`, named and worded by `kText`. A kind with a message
// is made with that message or with another one; a base kind only serves as
// a class to catch.
template <class Parent, const KindText& kText>
class VETSI_REALTEXT_API ErrorClass : public Parent {
 public:
  template <bool kMade = !kText.message.empty(), std::enable_if_t<kMade, int> = 0>
  ErrorClass() : Parent(kText.name, std::string(kText.message)) {}
  template <bool kMade = !kText.message.empty(), std::enable_if_t<kMade, int> = 0>
  explicit ErrorClass(std::string message) : Parent(kText.name, std::move(message)) {}

 protected:
  // For the kinds below this one.
  ErrorClass(std::string_view kindName, std::string message)
      : Parent(kindName, std::move(message)) {}
  void ThrowCopy() const override { throw *this; }
};

using EMathError = ErrorClass<EExternal, kinds::kMathError>;
using EInvalidOp = ErrorClass<EMathError, kinds::kInvalidOp>;
using EZeroDivide = ErrorClass<EMathError, kinds::kZeroDivide>;
using EOverflow = ErrorClass<EMathError, kinds::kOverflow>;

}  // namespace vetsi
