// The error layer inside one process: numbered errors with the layer present
// and absent, the objects kept for an exhausted memory, the messages made from
// exception records, and real processor faults inside a guarded region.
#include "error_layer/error_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "error_layer/address_text.h"
#include "error_layer/real_faults.h"

// A test-only allocation failure: while set, every operator new fails.
namespace {
bool failAllocations = false;
}  // namespace

void* operator new(std::size_t size) {
  if (failAllocations) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vetsi {
namespace {

// This test's own file name, as the messages name it.
const std::string kModule = std::string("error_layer_test") + VETSI_EXE_SUFFIX;

class ErrorLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallErrorLayer();
    platform::InstallFaultHandlers(
        [](const platform::FaultRecord&) { std::abort(); });  // every fault here is guarded
  }
  void TearDown() override {
    platform::RemoveFaultHandlers();
    RemoveErrorLayer();
  }
};

std::string Hex8(uintptr_t address) {
  char digits[kAddressDigits];
  WriteAddressDigits(address, digits);
  return std::string(digits, kAddressDigits);
}

TEST_F(ErrorLayer, ReasonsRaiseTheirRowsKindAndMessage) {
  struct Case {
    int reason;
    std::string_view kind;
    std::string_view message;
  };
  // Only the low 7 bits count: 128 + 8 is reason 8.
  for (const Case& c :
       {Case{3, "EDivByZero", "Division by zero"}, Case{8, "EOverflow", "Floating point overflow"},
        Case{136, "EOverflow", "Floating point overflow"},
        Case{18, "EVariantError", "Error creating variant or safe array"},
        Case{26, "ENoMonitorSupportException", "Monitor support function not initialized"}}) {
    int marker = 0;
    try {
      RaiseByReason(static_cast<ErrorReason>(c.reason), &marker);
    } catch (const Exception& e) {
      EXPECT_EQ(e.KindName(), c.kind) << c.reason;
      EXPECT_EQ(e.MessageText(), c.message) << c.reason;
      EXPECT_EQ(e.RaiseAddress(), &marker);
      continue;
    }
    ADD_FAILURE() << "reason " << c.reason << " raised nothing";
  }
}

// The layer knows no I/O status: these reasons are an I/O error with none.
TEST_F(ErrorLayer, ReasonZeroAndBeyondTheTableRaiseAnIoErrorOfCodeZero) {
  for (int reason : {0, 27, 127}) {
    try {
      RaiseByReason(static_cast<ErrorReason>(reason), nullptr);
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.StatusCode(), 0);
      EXPECT_EQ(e.MessageText(), "I/O error 0");
      continue;
    }
    ADD_FAILURE() << "reason " << reason;
  }
}

// The console's I/O error: its code and its message as they are given; without
// the layer the code is the number the process ends with.
TEST_F(ErrorLayer, AnIoErrorCarriesItsCodeAndMessage) {
  int marker = 0;
  try {
    RaiseIoError(105, "I/O error 105", &marker);
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.StatusCode(), 105);
    EXPECT_EQ(e.MessageText(), "I/O error 105");
    EXPECT_EQ(e.RaiseAddress(), &marker);
  }
  RemoveErrorLayer();
  try {
    RaiseIoError(1117, "", &marker);
  } catch (const NumberedEnding& ending) {
    EXPECT_EQ(ending.number, 1117);
    EXPECT_EQ(ending.address, &marker);
    return;
  }
  ADD_FAILURE() << "no numbered ending";
}

TEST_F(ErrorLayer, TheMemoryErrorsAreTheObjectsMadeAtInstallation) {
  // Raising the kept EOutOfMemory allocates nothing: every allocation fails.
  failAllocations = true;
  try {
    RaiseByReason(kReasonOutOfMemory, nullptr);
  } catch (const EOutOfMemory& e) {
    failAllocations = false;
    EXPECT_EQ(e.KindName(), "EOutOfMemory");
    EXPECT_EQ(e.MessageText(), "Out of memory");
  } catch (...) {
    failAllocations = false;
    ADD_FAILURE() << "raising EOutOfMemory needed memory";
  }
  EXPECT_THROW(RaiseByReason(kReasonInvalidPointer, nullptr), EInvalidPointer);
}

TEST_F(ErrorLayer, AFailedAllocationInAGuardedRegionIsEOutOfMemory) {
  try {
    GuardedRegion([] {
      failAllocations = true;
      // Through a volatile pointer: the pair of new and delete may not be elided.
      std::string* volatile text = new std::string(100, 'x');
      delete text;
    });
  } catch (const EHeapException& e) {
    failAllocations = false;
    EXPECT_EQ(e.KindName(), "EOutOfMemory");
    return;
  }
  failAllocations = false;
  ADD_FAILURE() << "no error";
}

TEST_F(ErrorLayer, WithoutTheLayerReasonsEndWithTheirNumber) {
  RemoveErrorLayer();
  struct Case {
    int reason;
    int32_t number;
  };
  for (Case c : {Case{0, 0}, Case{1, 203}, Case{2, 204}, Case{7, 200}, Case{13, 217}, Case{22, 255},
                 Case{26, 236}, Case{100, 100}, Case{128 + 5, 215}}) {
    int marker = 0;
    try {
      RaiseByReason(static_cast<ErrorReason>(c.reason), &marker);
    } catch (const NumberedEnding& ending) {
      EXPECT_EQ(ending.number, c.number) << c.reason;
      EXPECT_EQ(ending.address, &marker);
      continue;
    }
    ADD_FAILURE() << c.reason;
  }
}

TEST_F(ErrorLayer, AccessViolationNamesTheModuleAndTheAccess) {
  const auto inProgram = reinterpret_cast<uintptr_t>(&Hex8);
  const std::string at = Hex8(inProgram);
  struct Case {
    uintptr_t address;
    uintptr_t write;
    std::string expected;
  };
  const Case cases[] = {
      {inProgram, 1,
       "Access violation at address " + at + " in module '" + kModule +
           "'. Write of address 00000010"},
      {inProgram, 0,
       "Access violation at address " + at + " in module '" + kModule +
           "'. Read of address 00000010"},
      // Lies in no module.
      {0x00A1B2C3, 1, "Access violation at address 00A1B2C3. Write of address 00000010"},
  };
  for (const Case& c : cases) {
    const ExceptionRecord record{0xC0000005, c.address, {c.write, 0x10}};
    const std::unique_ptr<Exception> error = MakeFaultError(record);
    EXPECT_EQ(error->KindName(), "EAccessViolation");
    EXPECT_EQ(error->MessageText(), c.expected);
    // The object keeps the system's record.
    EXPECT_EQ(dynamic_cast<const EExternal&>(*error).Record().parameters[1], 0x10u);
  }
}

TEST_F(ErrorLayer, FaultRecordsOfOtherCodes) {
  struct Case {
    uint32_t code;
    std::string_view kind;
    std::string_view message;
  };
  for (const Case& c : {Case{0xC000001D, "EExternalException", "External exception C000001D"},
                        Case{0x80000003, "EExternalException", "External exception 80000003"},
                        Case{0x1, "EExternalException", "External exception 1"},
                        Case{0xC0000094, "EDivByZero", "Division by zero"},
                        Case{0xC00000FD, "EStackOverflow", "Stack overflow"}}) {
    const std::unique_ptr<Exception> error = MakeFaultError({c.code, 0x1234, {0, 0}});
    EXPECT_EQ(error->KindName(), c.kind);
    EXPECT_EQ(error->MessageText(), c.message);
    EXPECT_EQ(dynamic_cast<const EExternal&>(*error).Record().code, c.code);
  }
}

// Real faults: each body faults, and the guarded region turns the fault into
// the kind's object.
using testing::DivideByZero;
using testing::ExhaustStack;
using testing::kDivisionTraps;
using testing::WriteLowAddress;

std::string FaultOf(void (*body)()) {
  try {
    GuardedRegion(body);
  } catch (const Exception& e) {
    return std::string(e.KindName()) + ": " + e.MessageText();
  }
  return "no error";
}

TEST_F(ErrorLayer, RealFaultsInAGuardedRegion) {
  const std::string segv = FaultOf(&WriteLowAddress);
  EXPECT_TRUE(segv.starts_with("EAccessViolation: Access violation at address ")) << segv;
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_TRUE(segv.ends_with(" in module '" + kModule + "'. Write of address 00000010")) << segv;
#else
  // Only x86 tells the kind of access; elsewhere every bad access is a read.
  // (s390x reports the data address only to its page.)
  EXPECT_TRUE(segv.ends_with(" in module '" + kModule + "'. Read of address 00000010") ||
              segv.ends_with(" in module '" + kModule + "'. Read of address 00000000"))
      << segv;
#endif
  if (kDivisionTraps) {
    EXPECT_EQ(FaultOf(&DivideByZero), "EDivByZero: Division by zero");
  }
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(FaultOf([] { asm volatile("hlt"); }), "EPrivilege: Privileged instruction");
  EXPECT_EQ(FaultOf([] { asm volatile("ud2"); }),
            "EExternalException: External exception C000001D");
#endif
  // The region still works after the faults: the recovery points unlinked.
  EXPECT_EQ(FaultOf([] {}), "no error");
}

TEST_F(ErrorLayer, AnExhaustedStackInAGuardedRegion) {
  if (!testing::kStackRunsOut) GTEST_SKIP() << "frames live off the stack";
  EXPECT_EQ(FaultOf(&ExhaustStack), "EStackOverflow: Stack overflow");
  // The stack's guard is back in place: a second overflow is caught again.
  EXPECT_EQ(FaultOf(&ExhaustStack), "EStackOverflow: Stack overflow");
}

TEST_F(ErrorLayer, WithoutTheLayerAFaultEndsWithItsNumber) {
  RemoveErrorLayer();
  try {
    GuardedRegion(&WriteLowAddress);
  } catch (const NumberedEnding& ending) {
    EXPECT_EQ(ending.number, 216);
    return;
  }
  ADD_FAILURE();
}

}  // namespace
}  // namespace vetsi
