// The POSIX platform over a table of system calls. The program runs on the
// table of the C library's own functions; a test builds one over a table of
// its own, to give answers that a real descriptor cannot be made to give.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/platform.h"

namespace vetsi::platform {

// Every system call the platform makes, by name. The calls that move bytes
// also go through PosixPlatform::Retrying, the layer's one retry.
struct SystemCalls {
  using SignalHandler = void (*)(int signo);

  ssize_t (*read)(int fd, void* buffer, size_t size);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*poll)(pollfd* fds, nfds_t count, int timeout);
  int (*fstat)(int fd, struct stat* info);
  int (*fcntl)(int fd, int command, ...);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*close)(int fd);
  SignalHandler (*signal)(int signo, SignalHandler handler);
  int (*pthreadSigmask)(int how, const sigset_t* set, sigset_t* old);
  void (*exit)(int status);
};

inline constexpr SystemCalls kSystemCalls = {
    &::read,  &::write, &::poll,   &::fstat,           &::fcntl,
    &::lseek, &::close, &::signal, &::pthread_sigmask, &::_exit};

class PosixPlatform final : public Platform {
 public:
  explicit constexpr PosixPlatform(const SystemCalls& calls) : calls_(calls) {}

  void PrepareProcess() override;
  int32_t StandardHandle(StdStream which, Handle& handle) override;
  DeviceType DeviceTypeOf(Handle handle) override;
  int32_t Read(Handle handle, uint8_t* buffer, uint32_t size, uint32_t& count) override;
  int32_t Write(Handle handle, const uint8_t* bytes, uint32_t count) override;
  int64_t Offset(Handle handle) override;
  void GiveBack(Handle handle, int64_t readEnd, uint32_t count) override;
  void Close(Handle handle) override;
  [[noreturn]] void ExitProcess(int32_t status) override;

 private:
  template <class Call>
  ssize_t Retrying(Handle handle, short events, Call call);
  int32_t MapError(int error, Handle handle);
  void KeepFromEndingWrites(int signo);

  const SystemCalls& calls_;
};

}  // namespace vetsi::platform
