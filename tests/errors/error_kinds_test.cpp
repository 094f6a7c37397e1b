/*
 * Checks at compile time that each error class sits under the right bases and that only concrete
 * kinds can be constructed. At run time it checks that objects report their most-derived kind name
 * and default message. It also checks that RaiseKind throws the class matching an ErrorKind, with
 * the given text and raise address.
 */
#include "errors/error_kinds.h"

#include <gtest/gtest.h>

namespace vetsi {
namespace {

TEST(ErrorKinds, ClassTreeFollowsTheTable) {
  // A handler for a base kind catches the kinds below it, and only those.
  static_assert(std::is_base_of_v<EMathError, EOverflow>);
  static_assert(std::is_base_of_v<EExternal, EOverflow>);
  static_assert(std::is_base_of_v<Exception, EOverflow>);
  static_assert(std::is_base_of_v<EIntError, EDivByZero>);
  static_assert(std::is_base_of_v<EMonitor, ENoMonitorSupportException>);
  // EDivByZero lies under EIntError rather than EMathError, and EInOutError lies outside
  // EExternal, so a handler for those bases lets them pass.
  static_assert(!std::is_base_of_v<EMathError, EDivByZero>);
  static_assert(!std::is_base_of_v<EExternal, EInOutError>);
  static_assert(std::is_base_of_v<TObject, Exception>);
  // Base kinds cannot be made.
  static_assert(!std::is_default_constructible_v<EMathError>);
  // A base kind can be made neither empty nor from a message.
  static_assert(!std::is_constructible_v<EExternal, std::string>);
  static_assert(std::is_default_constructible_v<EOverflow>);
}

TEST(ErrorKinds, ObjectsKnowTheirMostDerivedKind) {
  EOverflow overflow;
  EXPECT_EQ(overflow.KindName(), "EOverflow");
  EXPECT_EQ(overflow.MessageText(), "Floating point overflow");
  EInvalidOp invalid;
  EXPECT_EQ(invalid.MessageText(), "Invalid floating point operation");
  EZeroDivide zeroDivide;
  EXPECT_EQ(zeroDivide.MessageText(), "Floating point division by zero");
  // EInOutError takes its message and its status code explicitly.
  EInOutError io("Invalid numeric input", 106);
  EXPECT_EQ(io.KindName(), "EInOutError");
  EXPECT_EQ(io.StatusCode(), 106);
}

TEST(ErrorKinds, RaiseKindThrowsTheKindsOwnClass) {
  struct Case {
    ErrorKind kind;
    std::string_view name;
  };
  for (Case c : {Case{ErrorKind::EDivByZero, "EDivByZero"}, Case{ErrorKind::EOverflow, "EOverflow"},
                 Case{ErrorKind::EAccessViolation, "EAccessViolation"},
                 Case{ErrorKind::EAssertionFailed, "EAssertionFailed"}}) {
    int marker = 0;
    try {
      // The marker's address is passed as the raise address, and the catch checks that it comes
      // back unchanged.
      RaiseKind(c.kind, "text", &marker);
    } catch (const Exception& e) {
      EXPECT_EQ(e.KindName(), c.name);
      EXPECT_EQ(e.MessageText(), "text");
      EXPECT_EQ(e.RaiseAddress(), &marker);
    }
  }
  // The form without an address is caught by base class, which the tree above allows.
  EXPECT_THROW(RaiseKind(ErrorKind::EIntOverflow, "x"), EIntError);
  EXPECT_THROW(RaiseKind(ErrorKind::EUnderflow, "x"), EMathError);
}

}  // namespace
}  // namespace vetsi
