// The POSIX implementation of the platform. The answers are mapped onto the
// codes that the program's original platform gives for the same condition.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace vetsi::platform {
namespace {

// Waits until the descriptor can take or give bytes: a descriptor left
// non-blocking by whoever started us must behave like a blocking one. 0, or
// the errno of a wait that failed (which is then the read's or write's own).
int WaitFor(Handle handle, short events) {
  pollfd entry{handle, events, 0};
  while (poll(&entry, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int32_t MapError(int error, Handle handle) {
  switch (error) {
    case EBADF:
      // Not open at all, or open only the other way (a read of a write-only
      // descriptor): the original platform tells the two apart.
      return fcntl(handle, F_GETFL) == -1 ? kInvalidHandle : kAccessDenied;
    case EACCES:
    case EPERM:
      return kAccessDenied;
    case ENOENT:
      return kFileNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EFBIG:
      return kFileTooLarge;
    case EPIPE:
      return kPipeClosing;
    case EISDIR:
      return kInvalidFunction;
    case EIO:
      return kDeviceIoError;
    default:
      return kGeneralFailure;
  }
}

// A write to a pipe without a reader, or past the file-size limit, must come
// back as a status the dialogue can report, not end the process: its signal is
// ignored, or, where the system refuses that, blocked, which leaves the write
// its errno all the same.
void KeepFromEndingWrites(int signo) {
  if (signal(signo, SIG_IGN) != SIG_ERR) return;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

class PosixPlatform final : public Platform {
 public:
  void PrepareProcess() override {
    KeepFromEndingWrites(SIGPIPE);
    KeepFromEndingWrites(SIGXFSZ);
  }

  int32_t StandardHandle(StdStream which, Handle& handle) override {
    // The descriptors 0, 1 and 2 always exist as numbers; one that is not open
    // shows up when it is examined or used.
    handle = static_cast<Handle>(which);
    return 0;
  }

  DeviceType DeviceTypeOf(Handle handle) override {
    struct stat info;
    if (fstat(handle, &info) != 0) return DeviceType::Unknown;
    if (S_ISCHR(info.st_mode)) return DeviceType::Character;
    if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) return DeviceType::Disk;
    if (S_ISFIFO(info.st_mode)) return DeviceType::Pipe;
    return DeviceType::Other;
  }

  int32_t Read(Handle handle, uint8_t* buffer, uint32_t size, uint32_t& count) override {
    for (;;) {
      const ssize_t n = read(handle, buffer, size);
      if (n >= 0) {
        // More bytes than were asked for would run past the buffer: nothing
        // is known of what arrived, as for such a write.
        if (static_cast<size_t>(n) > size) return kGeneralFailure;
        count = static_cast<uint32_t>(n);
        return 0;
      }
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EAGAIN || error == EWOULDBLOCK) {
        if (const int failed = WaitFor(handle, POLLIN)) return MapError(failed, handle);
        continue;
      }
      // EIO is a refusal like any other, also from a terminal: a terminal that
      // has hung up ends the input with reads of 0 bytes (only a read already
      // waiting at the hang-up fails), and a background job's read is refused.
      return MapError(error, handle);
    }
  }

  int32_t Write(Handle handle, const uint8_t* bytes, uint32_t count) override {
    // POSIX may take part of a write; the rest follows at once, so that a write
    // hands over all of its bytes or fails, as the original platform's does.
    while (count > 0) {
      const ssize_t n = write(handle, bytes, count);
      if (n > 0 && static_cast<size_t>(n) <= count) {
        bytes += n;
        count -= static_cast<uint32_t>(n);
        continue;
      }
      // No progress and no reason, or more bytes taken than were offered (the
      // count would run past the bytes): nothing is known of what arrived.
      if (n >= 0) return kGeneralFailure;
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EAGAIN || error == EWOULDBLOCK) {
        if (const int failed = WaitFor(handle, POLLOUT)) return MapError(failed, handle);
        continue;
      }
      return MapError(error, handle);
    }
    return 0;
  }

  void GiveBack(Handle handle, uint32_t count) override {
    // Only a regular file has an offset at which the next reader starts.
    struct stat info;
    if (fstat(handle, &info) == 0 && S_ISREG(info.st_mode)) {
      lseek(handle, -static_cast<off_t>(count), SEEK_CUR);
    }
  }

  void Close(Handle handle) override { close(handle); }

  [[noreturn]] void ExitProcess(int32_t status) override { _exit(status); }
};

PosixPlatform posixPlatform;
Platform* current = &posixPlatform;

}  // namespace

Platform& System() { return *current; }

void UseSystem(Platform* platform) { current = platform != nullptr ? platform : &posixPlatform; }

bool KeepsExitStatus(int32_t status) { return status > 0 && status <= 255; }

}  // namespace vetsi::platform
