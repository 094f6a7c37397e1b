// A test program for the fault paths that no input to the dialogue reaches:
// real processor faults and a failed allocation, inside a guarded region with
// the dialogue's own report, outside every region, and while no error object
// can be made; and, where the system offers it, the whole dialogue on a stack
// of a chosen size. Its arguments name the fault.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "console/console_stream.h"
#include "console/io_status.h"
#include "dialogue/dialogue.h"
#include "error_layer/error_layer.h"
#include "error_layer/real_faults.h"
#include "platform/platform.h"
#include "process/fault_probe_modes.h"
#include "process/process.h"

namespace {

// Which allocations fail: the next one only, or every one from then on (the
// memory stays exhausted while the error is reported).
enum class Failing { None, Next, Every };
Failing failing = Failing::None;

using vetsi::testing::DivideByZero;
using vetsi::testing::ExhaustStack;
using vetsi::testing::WriteLowAddress;

void AllocateFailing(Failing how) {
  failing = how;
  // Through a volatile pointer: the pair of new and delete may not be elided.
  char* volatile block = new char[64];
  delete[] block;
}

// A fault in a cleanup that runs while an exception thrown past it is in
// flight, before any handler has begun.
void FaultWhileUnwinding() {
  struct FaultsWhenLeft {
    ~FaultsWhenLeft() { WriteLowAddress(); }
  };
  try {
    FaultsWhenLeft left;
    throw 1;
  } catch (int) {
  }
}

// A fault inside the C library's allocator: it reads the header of the block
// below the pointer it is given.
void FaultInsideTheAllocator() {
  void* volatile bad = reinterpret_cast<void*>(uintptr_t{0x10});
  std::free(bad);
}

// A call to the null address: a fault whose address is 0.
VETSI_REAL_FAULT void CallNull() {
  void (*volatile none)() = nullptr;
  none();
}

void Fault(std::string_view name);

// The system, with faults at chosen steps of the program's end: its n-th
// write faults for real once it has handed over its bytes (0: none does); the
// give-back of unread input, which the end makes once it has removed the
// error layer, raises the fault named by FaultInGiveBack.
class FaultingSystem final : public vetsi::platform::Platform {
 public:
  using Handle = vetsi::platform::Handle;
  explicit FaultingSystem(int n) : left_(n) {}
  void FaultInGiveBack(std::string_view fault) { giveBackFault_ = fault; }
  void PrepareProcess() override { system_.PrepareProcess(); }
  int32_t StandardHandle(vetsi::platform::StdStream which, Handle& handle) override {
    return system_.StandardHandle(which, handle);
  }
  vetsi::platform::DeviceType DeviceTypeOf(Handle handle) override {
    return system_.DeviceTypeOf(handle);
  }
  int32_t Read(Handle handle, uint8_t* buffer, uint32_t size, uint32_t& count) override {
    return system_.Read(handle, buffer, size, count);
  }
  int32_t Write(Handle handle, const uint8_t* bytes, uint32_t count) override {
    const int32_t result = system_.Write(handle, bytes, count);
    if (--left_ == 0) WriteLowAddress();
    return result;
  }
  int64_t Offset(Handle handle) override { return system_.Offset(handle); }
  void GiveBack(Handle handle, int64_t readEnd, uint32_t count) override {
    Fault(giveBackFault_);
    system_.GiveBack(handle, readEnd, count);
  }
  void Close(Handle handle) override { system_.Close(handle); }
  [[noreturn]] void ExitProcess(int32_t status) override {
    system_.ExitProcess(status);
    std::abort();  // not reached: the system's exit does not return
  }

 private:
  vetsi::platform::Platform& system_ = vetsi::platform::RealSystem();
  int left_;
  std::string_view giveBackFault_;
};

// The system the probe's run is handed: the real one, or FaultingSystem over
// it. Chosen once, before the run starts.
vetsi::platform::Platform* probeSystem = &vetsi::platform::RealSystem();

void Fault(std::string_view name) {
  if (name == "segv") WriteLowAddress();
  if (name == "intdiv") DivideByZero();
  if (name == "stack") ExhaustStack();
  if (name == "oom") AllocateFailing(Failing::Next);
  if (name == "exhausted") AllocateFailing(Failing::Every);
  if (name == "unwinding") FaultWhileUnwinding();
  if (name == "allocator") FaultInsideTheAllocator();
  if (name == "segv-no-memory") {
    failing = Failing::Every;  // and the report of the fault must still be made
    WriteLowAddress();
  }
  if (name == "null-call") CallNull();
  // An exception of no kind of the program's, with no raise address.
  if (name == "foreign") throw 1;
  if (name == "io") {
    // A status code wider than 8 bits, raised as a statement's check raises it.
    vetsi::SetIoStatus(1117);
    vetsi::CheckIo();
  }
}

}  // namespace

void* operator new(std::size_t size) {
  if (failing != Failing::None) {
    if (failing == Failing::Next) failing = Failing::None;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

void vetsi::testing::RunTheProgram() {
  try {
    vetsi::RunDialogue(*probeSystem);
  } catch (...) {
    vetsi::OutermostHandler();
  }
}

// fault_probe guarded <fault>     the fault inside the dialogue's kind of region
// fault_probe unguarded <fault>   the fault after start-up, outside every region
// fault_probe no-layer <fault>    the fault at the end, once the error layer
//                                 is removed (in the give-back of the input,
//                                 of which it reads one byte)
// fault_probe start oom           an allocation of the start-up fails
// fault_probe dialogue -          the program as main.cpp runs it
// and the modes of the system (fault_probe_modes.h). A third argument n makes
// the n-th write of the run fault once it has handed over its bytes.
int main(int argc, char** argv) {
  const std::string_view where = argc > 1 ? argv[1] : "";
  const std::string_view fault = argc > 2 ? argv[2] : "";
  static FaultingSystem faulting(argc > 3 ? std::stoi(argv[3]) : 0);
  if (argc > 3 || where == "no-layer") probeSystem = &faulting;
  vetsi::testing::SystemMode(where, fault);
  if (where == "dialogue") vetsi::testing::RunTheProgram();
  try {
    if (where == "start") failing = Failing::Next;
    vetsi::StartProgram(*probeSystem);
    if (where == "no-layer") {
      faulting.FaultInGiveBack(fault);
      vetsi::ConsoleIn.TakeByte();
      vetsi::EndProgram(0);
    }
    if (where == "unguarded" || vetsi::testing::FaultsUnguarded(where)) {
      Fault(fault);
    }
    try {
      vetsi::GuardedRegion([&] {
        if (where == "guarded") Fault(fault);
      });
    } catch (const vetsi::Exception& error) {
      vetsi::ReportError(error);
    }
    vetsi::EndProgram(0);
  } catch (...) {
    vetsi::OutermostHandler();
  }
}
