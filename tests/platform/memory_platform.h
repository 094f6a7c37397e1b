// A platform that plays the system in memory, for unit tests: each standard
// stream is a device with a type, a queue of answers to reads and a queue of
// answers to writes. Every call that reaches a device is recorded in `trace`,
// in order, so a test sees when bytes were handed over.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vetsi::testing {

struct ReadAnswer {
  std::string bytes;  // handed out over as many reads as the reader's size needs
  int32_t error = 0;  // refuse the read with this code instead
};

struct MemoryDevice {
  platform::DeviceType type = platform::DeviceType::Pipe;
  int32_t handleError = 0;           // refuse the standard handle with this code
  std::deque<ReadAnswer> reads;      // none left: the end of input
  std::deque<int32_t> writeAnswers;  // 0 accepts; none left: accept
  // The next write takes its bytes and is then left by WriteAbandoned, as a
  // fault inside the system's write leaves it: the caller never sees it return.
  bool abandonNextWrite = false;
  std::string written;              // every byte accepted
  std::vector<uint32_t> readSizes;  // the size of every read asked for
  // The offset: the bytes handed out by reads, or where a test moved it.
  int64_t offset = 0;
  uint32_t givenBack = 0;  // bytes given back for the next reader
  int handleRequests = 0;
  int closes = 0;
};

struct WriteAbandoned {};

// Thrown by ExitProcess, so a test can run the program to its end.
struct ProcessExit {
  int32_t status;
};

// Handed to the code under test in place of the real system.
class MemoryPlatform final : public platform::Platform {
 public:
  MemoryPlatform() = default;
  MemoryPlatform(const MemoryPlatform&) = delete;
  MemoryPlatform& operator=(const MemoryPlatform&) = delete;

  MemoryDevice& in() { return devices_[0]; }
  MemoryDevice& out() { return devices_[1]; }
  MemoryDevice& err() { return devices_[2]; }

  // "read 0: <bytes>", "read 0 refused 6", "write 1: <bytes>", "write 1 refused
  // 232: <bytes>", in the order of the calls.
  std::vector<std::string> trace;

  void PrepareProcess() override {}
  int32_t StandardHandle(platform::StdStream which, platform::Handle& handle) override;
  platform::DeviceType DeviceTypeOf(platform::Handle handle) override;
  int32_t Read(platform::Handle handle, uint8_t* buffer, uint32_t size, uint32_t& count) override;
  int32_t Write(platform::Handle handle, const uint8_t* bytes, uint32_t count) override;
  int64_t Offset(platform::Handle handle) override;
  void GiveBack(platform::Handle handle, int64_t readEnd, uint32_t count) override;
  void Close(platform::Handle handle) override;
  [[noreturn]] void ExitProcess(int32_t status) override;

 private:
  MemoryDevice devices_[3];
};

}  // namespace vetsi::testing
