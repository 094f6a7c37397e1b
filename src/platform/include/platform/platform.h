// The operating-system layer. Everything the program asks of the system goes
// through a `Platform` that start-up is handed and passes on: the real
// implementation talks to the system the program is built for (POSIX or
// Windows), an in-memory one lets tests play the system (short reads, refused
// reads and writes, any device type). The answers are
// given in the numbering of Windows, the program's original platform: there
// they are the system's own, on POSIX they are mapped, so that an error text
// reads the same on every system.
#pragma once

#include <cstdint>

// Handle: a descriptor on POSIX, a handle on Windows. The header comes from the
// interface folder of the system's own, the one part of it that other modules
// see.
#include "platform/native_handle.h"

namespace vetsi::platform {

enum class StdStream : uint8_t { Input, Output, Error };

// What the handle of a standard stream is connected to. Only a character device
// (a terminal, the null device) makes output go out at every statement's end.
enum class DeviceType : uint8_t { Unknown, Character, Disk, Pipe, Other };

// Error codes handed to the program, in Windows numbering.
inline constexpr int32_t kInvalidFunction = 1;
inline constexpr int32_t kFileNotFound = 2;
inline constexpr int32_t kTooManyOpenFiles = 4;
inline constexpr int32_t kAccessDenied = 5;
inline constexpr int32_t kInvalidHandle = 6;
inline constexpr int32_t kGeneralFailure = 31;
// A read whose writer has gone. The streams treat it as the end of input.
inline constexpr int32_t kBrokenPipe = 109;
inline constexpr int32_t kDiskFull = 112;
inline constexpr int32_t kFileTooLarge = 223;
// A write whose reader has gone.
inline constexpr int32_t kPipeClosing = 232;
inline constexpr int32_t kDeviceIoError = 1117;

// The offset of a handle that has none.
inline constexpr int64_t kNoOffset = -1;

class Platform {
 public:
  // Process-wide settings made once at start-up, before any other call.
  virtual void PrepareProcess() = 0;
  // The handle of a standard stream; 0, or the code of the refusal.
  virtual int32_t StandardHandle(StdStream which, Handle& handle) = 0;
  // Unknown also for a handle that is not open or cannot be examined.
  virtual DeviceType DeviceTypeOf(Handle handle) = 0;
  // Reads up to `size` bytes. 0 with `count` set (0 at the end of input), or the
  // code of the refusal.
  virtual int32_t Read(Handle handle, uint8_t* buffer, uint32_t size, uint32_t& count) = 0;
  // Hands over all `count` bytes; 0, or the code of the refusal.
  virtual int32_t Write(Handle handle, const uint8_t* bytes, uint32_t count) = 0;
  // Where the handle's offset stands (on a file or a disk, where its next read
  // starts); kNoOffset where the device has none or the system cannot say.
  virtual int64_t Offset(Handle handle) = 0;
  // Leaves the last `count` bytes read for whoever reads the handle next. Only
  // a file or a disk takes bytes back, and only while its offset is still
  // `readEnd`, where the last read left it (its Offset then): the offset goes
  // to `readEnd` - `count`. An offset that has moved since (the program's own
  // output on the same open file, another process) is no longer the
  // program's, and stays where it is, as a pipe keeps what was read. A
  // failure changes nothing.
  virtual void GiveBack(Handle handle, int64_t readEnd, uint32_t count) = 0;
  virtual void Close(Handle handle) = 0;
  [[noreturn]] virtual void ExitProcess(int32_t status) = 0;

 protected:
  ~Platform() = default;
};

// The real system, which main hands to the program's start-up. Nothing else
// asks for it: code below start-up uses the platform it was given.
Platform& RealSystem();

// Whether the system hands a non-zero exit status to the process's parent as
// it is. POSIX keeps only the low 8 bits (256 would read as success); Windows
// keeps all 32.
bool KeepsExitStatus(int32_t status);

}  // namespace vetsi::platform
