/*
 * Checks the fault tables against fixed expectations. For each numbered reason, ErrorKindRow must
 * give a row with the expected kind name and message, and ReasonNumbers the expected number. For
 * each exception code, MapFault picks a reason whose row names the expected kind, and FaultNumber
 * gives the expected number. IsBaseKind must hold for exactly the seven base kinds of the tree.
 * The tests only read the tables and share no state.
 */
#include "error_layer/fault_tables.h"

#include <gtest/gtest.h>

namespace vetsi {
namespace {

// Every reason with its kind, message and number, as the support code names
// them; the tables must give exactly these.
TEST(FaultTables, ReasonsGiveTheirKindMessageAndNumber) {
  // The reason is kept as a plain int so that it can be cast to ErrorReason for ErrorKindRow and
  // also index ReasonNumbers directly.
  struct Case {
    int reason;
    std::string_view kind;
    std::string_view message;
    int32_t number;
  };
  // Reasons 3 through 26 are listed without gaps. Reasons 15 to 20 share EVariantError but each
  // has its own message and number, so a row is found by reason, not by kind. Reason 22 keeps a %x
  // placeholder in its message and has number 0.
  const Case cases[] = {
      {3, "EDivByZero", "Division by zero", 200},
      {4, "ERangeError", "Range check error", 201},
      {5, "EIntOverflow", "Integer overflow", 215},
      {6, "EInvalidOp", "Invalid floating point operation", 207},
      {7, "EZeroDivide", "Floating point division by zero", 200},
      {8, "EOverflow", "Floating point overflow", 205},
      {9, "EUnderflow", "Floating point underflow", 206},
      {10, "EInvalidCast", "Invalid class typecast", 219},
      {11, "EAccessViolation", "Access violation", 216},
      {12, "EPrivilege", "Privileged instruction", 218},
      {13, "EControlC", "Control-C hit", 217},
      {14, "EStackOverflow", "Stack overflow", 202},
      {15, "EVariantError", "Invalid variant type conversion", 220},
      {16, "EVariantError", "Invalid variant operation", 221},
      {17, "EVariantError", "Variant method calls not supported", 222},
      {18, "EVariantError", "Error creating variant or safe array", 223},
      {19, "EVariantError", "Invalid argument", 224},
      {20, "EVariantError", "Variant or safe array index out of bounds", 225},
      {21, "EAssertionFailed", "Assertion failed", 227},
      {22, "EExternalException", "External exception %x", 0},
      {23, "EIntfCastError", "Interface not supported", 228},
      {24, "ESafecallException", "Exception in safecall method", 229},
      {25, "EMonitorLockException", "Object lock not owned", 235},
      {26, "ENoMonitorSupportException", "Monitor support function not initialized", 236},
  };
  // Each expectation streams the reason, so a failure names the row that is wrong.
  for (const Case& c : cases) {
    const TExceptRec& row = ErrorKindRow(static_cast<ErrorReason>(c.reason));
    EXPECT_EQ(KindInfo(row.kind).name, c.kind) << c.reason;
    EXPECT_EQ(row.message, c.message) << c.reason;
    EXPECT_EQ(ReasonNumbers[c.reason], c.number) << c.reason;
  }
  // Reasons 1 and 2 have no kind row checked here, only their numbers.
  EXPECT_EQ(ReasonNumbers[1], 203);
  EXPECT_EQ(ReasonNumbers[2], 204);
}

// The kind comes from the chain MapFault, ErrorKindRow, KindInfo, while the number comes from
// FaultNumber alone, so the two lookups are checked to agree per code.
TEST(FaultTables, ExceptionCodesMapToKindAndNumber) {
  struct Case {
    uint32_t code;
    std::string_view kind;
    int32_t number;
  };
  // Some codes share a kind and number, for example 0xC000008F, 0xC0000090 and 0xC0000092 all give
  // EInvalidOp and 207. Any code not listed, including 0, falls to EExternalException with 255,
  // whereas reason 22 itself has number 0.
  const Case cases[] = {
      {0xC0000005, "EAccessViolation", 216},
      {0xC000008C, "ERangeError", 201},
      {0xC000008D, "EUnderflow", 206},
      {0xC000008E, "EZeroDivide", 200},
      {0xC000008F, "EInvalidOp", 207},
      {0xC0000090, "EInvalidOp", 207},
      {0xC0000091, "EOverflow", 205},
      {0xC0000092, "EInvalidOp", 207},
      {0xC0000093, "EUnderflow", 206},
      {0xC0000094, "EDivByZero", 200},
      {0xC0000095, "EIntOverflow", 215},
      {0xC0000096, "EPrivilege", 218},
      {0xC00000FD, "EStackOverflow", 202},
      {0xC000013A, "EControlC", 217},
      // Any other code, including neighbours of the listed ones.
      {0xC000001D, "EExternalException", 255},
      {0xC0000097, "EExternalException", 255},
      {0x80000003, "EExternalException", 255},
      {0, "EExternalException", 255},
  };
  for (const Case& c : cases) {
    // The code is streamed in hex so that a failure shows it as written in the table above.
    EXPECT_EQ(KindInfo(ErrorKindRow(MapFault(c.code)).kind).name, c.kind) << std::hex << c.code;
    EXPECT_EQ(FaultNumber(c.code), c.number) << std::hex << c.code;
  }
}

// Kinds that are made carry a message; the bases of the tree never are.
TEST(FaultTables, OnlyBaseKindsLackAMessage) {
  // Walks every entry of kErrorKinds, so a kind added to the table is checked without changing
  // this test.
  for (const ErrorKindInfo& info : kErrorKinds) {
    const bool base = info.name == "TObject" || info.name == "Exception" ||
                      info.name == "EHeapException" || info.name == "EExternal" ||
                      info.name == "EIntError" || info.name == "EMathError" ||
                      info.name == "EMonitor";
    // IsBaseKind is asked by kind value, while the expected answer is decided by name.
    EXPECT_EQ(IsBaseKind(info.kind), base) << info.name;
  }
}

}  // namespace
}  // namespace vetsi
