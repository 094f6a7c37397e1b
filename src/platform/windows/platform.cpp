// The Windows implementation of the platform: the system's own services and
// its own answers, its error codes passed on as GetLastError gives them.
#include "platform/platform.h"

#include <windows.h>

namespace vetsi::platform {
namespace {

HANDLE Native(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// The code of the failure the last call reported. A failure must never read as
// success, so a call that fails without setting a code gives a general one.
int32_t LastError() {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? static_cast<int32_t>(error) : kGeneralFailure;
}

constexpr DWORD StandardHandleId(StdStream which) {
  switch (which) {
    case StdStream::Input:
      return STD_INPUT_HANDLE;
    case StdStream::Output:
      return STD_OUTPUT_HANDLE;
    default:
      return STD_ERROR_HANDLE;
  }
}

class WindowsPlatform final : public Platform {
 public:
  // Nothing to set: a write to a pipe without a reader already fails with a
  // code of its own, and the code pages are read when the program is loaded.
  void PrepareProcess() override {}

  int32_t StandardHandle(StdStream which, Handle& handle) override {
    const HANDLE native = GetStdHandle(StandardHandleId(which));
    if (native == INVALID_HANDLE_VALUE) return LastError();
    // A process started without this handle has none (null): that is no
    // failure here, the first use of the handle fails instead.
    handle = reinterpret_cast<Handle>(native);
    return 0;
  }

  DeviceType DeviceTypeOf(Handle handle) override {
    switch (GetFileType(Native(handle))) {
      case FILE_TYPE_CHAR:
        return DeviceType::Character;
      case FILE_TYPE_DISK:
        return DeviceType::Disk;
      case FILE_TYPE_PIPE:
        return DeviceType::Pipe;
      case FILE_TYPE_UNKNOWN:
        return DeviceType::Unknown;
      default:  // a remote file, and whatever a system adds
        return DeviceType::Other;
    }
  }

  int32_t Read(Handle handle, uint8_t* buffer, uint32_t size, uint32_t& count) override {
    DWORD read = 0;
    if (!ReadFile(Native(handle), buffer, size, &read, nullptr)) return LastError();
    // More than was asked: the count would run past the buffer.
    if (read > size) return kGeneralFailure;
    count = read;
    return 0;
  }

  int32_t Write(Handle handle, const uint8_t* bytes, uint32_t count) override {
    // A write may take part of the bytes (a pipe, a console); the rest follows
    // at once, so that a write hands over all of its bytes or fails.
    while (count > 0) {
      DWORD written = 0;
      if (!WriteFile(Native(handle), bytes, count, &written, nullptr)) return LastError();
      // No progress, or more than was asked: nothing sound to go on with.
      if (written == 0 || written > count) return kGeneralFailure;
      bytes += written;
      count -= written;
    }
    return 0;
  }

  int64_t Offset(Handle handle) override {
    LARGE_INTEGER offset;
    if (!SetFilePointerEx(Native(handle), LARGE_INTEGER{}, &offset, FILE_CURRENT)) return kNoOffset;
    return offset.QuadPart;
  }

  void GiveBack(Handle handle, int64_t readEnd, uint32_t count) override {
    // Only a disk file has a pointer at which the next reader starts. It is
    // set where the last read left it, less the count: never moved relative
    // to wherever someone else has put it since.
    if (DeviceTypeOf(handle) != DeviceType::Disk || readEnd < count) return;
    if (Offset(handle) != readEnd) return;
    LARGE_INTEGER to;
    to.QuadPart = readEnd - count;
    SetFilePointerEx(Native(handle), to, nullptr, FILE_BEGIN);
  }

  void Close(Handle handle) override { CloseHandle(Native(handle)); }

  [[noreturn]] void ExitProcess(int32_t status) override {
    ::ExitProcess(static_cast<UINT>(status));
  }
};

WindowsPlatform realSystem;

}  // namespace

Platform& RealSystem() { return realSystem; }

bool KeepsExitStatus(int32_t) { return true; }

}  // namespace vetsi::platform
