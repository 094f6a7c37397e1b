#include "platform/memory_platform.h"

#include <algorithm>
#include <cstring>

namespace vetsi::testing {

int32_t MemoryPlatform::StandardHandle(platform::StdStream which, platform::Handle& handle) {
  // The stream's value is the handle itself and indexes `devices_` directly.
  handle = static_cast<platform::Handle>(which);
  MemoryDevice& device = devices_[handle];
  ++device.handleRequests;
  return device.handleError;
}

platform::DeviceType MemoryPlatform::DeviceTypeOf(platform::Handle handle) {
  return devices_[handle].type;
}

int32_t MemoryPlatform::Read(platform::Handle handle, uint8_t* buffer, uint32_t size,
                             uint32_t& count) {
  MemoryDevice& device = devices_[handle];
  device.readSizes.push_back(size);
  const std::string name = "read " + std::to_string(handle);
  count = 0;
  // An empty queue is the end of input: success with zero bytes.
  if (device.reads.empty()) {
    trace.push_back(name + ": ");
    return 0;
  }
  ReadAnswer& answer = device.reads.front();
  // A refusal is used up by one read and hands out no bytes.
  if (answer.error != 0) {
    const int32_t error = answer.error;
    device.reads.pop_front();
    trace.push_back(name + " refused " + std::to_string(error));
    return error;
  }
  // An answer longer than `size` is split: 10 bytes read with size 4 come out as 4, 4, then 2, and
  // stay queued until emptied.
  count = static_cast<uint32_t>(std::min<size_t>(size, answer.bytes.size()));
  std::memcpy(buffer, answer.bytes.data(), count);
  device.offset += count;
  trace.push_back(name + ": " + answer.bytes.substr(0, count));
  answer.bytes.erase(0, count);
  if (answer.bytes.empty()) device.reads.pop_front();
  return 0;
}

int32_t MemoryPlatform::Write(platform::Handle handle, const uint8_t* bytes, uint32_t count) {
  MemoryDevice& device = devices_[handle];
  const std::string text(reinterpret_cast<const char*>(bytes), count);
  int32_t error = 0;
  if (!device.writeAnswers.empty()) {
    error = device.writeAnswers.front();
    device.writeAnswers.pop_front();
  }
  const std::string name = "write " + std::to_string(handle);
  if (error != 0) {
    trace.push_back(name + " refused " + std::to_string(error) + ": " + text);
  } else {
    trace.push_back(name + ": " + text);
    device.written += text;
  }
  // The throw comes after recording, so the bytes count as handed over.
  if (device.abandonNextWrite) {
    device.abandonNextWrite = false;
    throw WriteAbandoned{};
  }
  return error;
}

int64_t MemoryPlatform::Offset(platform::Handle handle) { return devices_[handle].offset; }

void MemoryPlatform::GiveBack(platform::Handle handle, int64_t readEnd, uint32_t count) {
  MemoryDevice& device = devices_[handle];
  // Only a give-back at the current offset counts: offset 10, readEnd 10, count 3 leaves offset 7.
  if (device.offset != readEnd) return;
  device.offset -= count;
  device.givenBack += count;
}

void MemoryPlatform::Close(platform::Handle handle) { ++devices_[handle].closes; }

void MemoryPlatform::ExitProcess(int32_t status) { throw ProcessExit{status}; }

}  // namespace vetsi::testing
