// The platform of a run in WebAssembly. Standard input is a buffer of bytes
// that the host fills before the run; standard output and standard error are
// buffers that the host reads after it. All three are pipes: the input is read
// as a pipe gives it, up to what a read asks for, and the end of the bytes is
// the end of input; an output takes every byte. The end of the process is a
// JavaScript exception with the status, which nothing in the program catches
// (its handlers catch C++ exceptions only), so the run leaves the program at
// once, as a process's end does; the host makes a new instance for each run.
#include "platform/platform.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vetsi::platform {
namespace {

// Throws the run's end to the host; see run.js in the package.
EM_JS(void, vetsi_end_run, (int32_t status), { throw {vetsiExitStatus : status}; });

struct Input {
  uint8_t* bytes = nullptr;
  size_t size = 0;
  size_t next = 0;
};

class WasmPlatform final : public Platform {
 public:
  Input input;
  std::vector<uint8_t> output[2];  // standard output, standard error

  void PrepareProcess() override {}
  int32_t StandardHandle(StdStream which, Handle& handle) override {
    handle = static_cast<Handle>(which);
    return 0;
  }
  DeviceType DeviceTypeOf(Handle handle) override {
    return handle >= 0 && handle <= 2 ? DeviceType::Pipe : DeviceType::Unknown;
  }
  int32_t Read(Handle handle, uint8_t* buffer, uint32_t size, uint32_t& count) override {
    if (handle != 0) return handle == 1 || handle == 2 ? kAccessDenied : kInvalidHandle;
    const size_t n = std::min<size_t>(size, input.size - input.next);
    std::memcpy(buffer, input.bytes + input.next, n);
    input.next += n;
    count = static_cast<uint32_t>(n);
    return 0;
  }
  int32_t Write(Handle handle, const uint8_t* bytes, uint32_t count) override {
    if (handle != 1 && handle != 2) return handle == 0 ? kAccessDenied : kInvalidHandle;
    std::vector<uint8_t>& out = output[handle - 1];
    out.insert(out.end(), bytes, bytes + count);
    return 0;
  }
  // A pipe has no offset, and keeps what was read.
  int64_t Offset(Handle) override { return kNoOffset; }
  void GiveBack(Handle, int64_t, uint32_t) override {}
  void Close(Handle) override {}
  [[noreturn]] void ExitProcess(int32_t status) override {
    vetsi_end_run(status);
    std::abort();  // not reached: the end is thrown to the host
  }
};

WasmPlatform realSystem;

}  // namespace

Platform& RealSystem() { return realSystem; }

// As on POSIX, whose programs this one answers for: the low 8 bits.
bool KeepsExitStatus(int32_t status) { return status > 0 && status <= 255; }

}  // namespace vetsi::platform

// The host's side of a run: it asks for room for the input and fills it, runs
// main, and then reads each output stream's bytes.
extern "C" {

EMSCRIPTEN_KEEPALIVE uint8_t* vetsi_run_input(size_t size) {
  vetsi::platform::Input& input = vetsi::platform::realSystem.input;
  input.bytes = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
  input.size = input.bytes != nullptr ? size : 0;
  input.next = 0;
  return input.bytes;
}

// Stream 1 or 2: the address of its bytes; vetsi_run_output_size their count.
EMSCRIPTEN_KEEPALIVE const uint8_t* vetsi_run_output(int stream) {
  return vetsi::platform::realSystem.output[stream - 1].data();
}
EMSCRIPTEN_KEEPALIVE size_t vetsi_run_output_size(int stream) {
  return vetsi::platform::realSystem.output[stream - 1].size();
}

}  // extern "C"
