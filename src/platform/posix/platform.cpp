// The POSIX implementation of the platform. The answers are mapped onto the
// codes that the program's original platform gives for the same condition.
#include <errno.h>
#include <fcntl.h>

#include <cstdlib>

#include "posix_platform.h"

namespace vetsi::platform {
namespace {

constinit PosixPlatform realSystem(kSystemCalls);

}  // namespace

// The one retry of this layer, around a call that moves bytes (`call` gives
// its count, or -1 with errno). An interrupted call or wait is made again. A
// descriptor left non-blocking by whoever started us must behave like a
// blocking one: EAGAIN waits until the descriptor can take or give bytes, then
// the call is made again. A wait that fails is the call's own failure.
template <class Call>
ssize_t PosixPlatform::Retrying(Handle handle, short events, Call call) {
  bool waiting = false;
  for (;;) {
    pollfd entry{handle, events, 0};
    const ssize_t n = waiting ? calls_.poll(&entry, 1, -1) : call();
    if (n >= 0) {
      if (!waiting) return n;
      waiting = false;
      continue;
    }
    const int error = errno;
    if (error == EINTR) continue;
    if (waiting || (error != EAGAIN && error != EWOULDBLOCK)) return -1;
    waiting = true;
  }
}

int32_t PosixPlatform::MapError(int error, Handle handle) {
  switch (error) {
    case EBADF:
      // Not open at all, or open only the other way (a read of a write-only
      // descriptor): the original platform tells the two apart.
      return calls_.fcntl(handle, F_GETFL) == -1 ? kInvalidHandle : kAccessDenied;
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
void PosixPlatform::KeepFromEndingWrites(int signo) {
  if (calls_.signal(signo, SIG_IGN) != SIG_ERR) return;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signo);
  calls_.pthreadSigmask(SIG_BLOCK, &set, nullptr);
}

void PosixPlatform::PrepareProcess() {
  KeepFromEndingWrites(SIGPIPE);
  KeepFromEndingWrites(SIGXFSZ);
}

int32_t PosixPlatform::StandardHandle(StdStream which, Handle& handle) {
  // The descriptors 0, 1 and 2 always exist as numbers; one that is not open
  // shows up when it is examined or used.
  handle = static_cast<Handle>(which);
  return 0;
}

DeviceType PosixPlatform::DeviceTypeOf(Handle handle) {
  struct stat info;
  if (calls_.fstat(handle, &info) != 0) return DeviceType::Unknown;
  if (S_ISCHR(info.st_mode)) return DeviceType::Character;
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) return DeviceType::Disk;
  if (S_ISFIFO(info.st_mode)) return DeviceType::Pipe;
  return DeviceType::Other;
}

int32_t PosixPlatform::Read(Handle handle, uint8_t* buffer, uint32_t size, uint32_t& count) {
  const ssize_t n = Retrying(handle, POLLIN, [&] { return calls_.read(handle, buffer, size); });
  // EIO is a refusal like any other, also from a terminal: a terminal that has
  // hung up ends the input with reads of 0 bytes (only a read already waiting
  // at the hang-up fails), and a background job's read is refused.
  if (n < 0) return MapError(errno, handle);
  // More bytes than were asked for would run past the buffer: nothing is
  // known of what arrived, as for such a write.
  if (static_cast<size_t>(n) > size) return kGeneralFailure;
  count = static_cast<uint32_t>(n);
  return 0;
}

int32_t PosixPlatform::Write(Handle handle, const uint8_t* bytes, uint32_t count) {
  // POSIX may take part of a write; the rest follows at once, so that a write
  // hands over all of its bytes or fails, as the original platform's does.
  while (count > 0) {
    const ssize_t n = Retrying(handle, POLLOUT, [&] { return calls_.write(handle, bytes, count); });
    if (n < 0) return MapError(errno, handle);
    // No progress and no reason, or more bytes taken than were offered (the
    // count would run past the bytes): nothing is known of what arrived.
    if (n == 0 || static_cast<size_t>(n) > count) return kGeneralFailure;
    bytes += n;
    count -= static_cast<uint32_t>(n);
  }
  return 0;
}

int64_t PosixPlatform::Offset(Handle handle) {
  const off_t offset = calls_.lseek(handle, 0, SEEK_CUR);
  return offset < 0 ? kNoOffset : offset;
}

void PosixPlatform::GiveBack(Handle handle, int64_t readEnd, uint32_t count) {
  // Only a file or a disk has an offset at which the next reader starts (a
  // terminal or /dev/zero may accept a seek, and ignore it). The offset is
  // set where the last read left it, less the count: never moved relative to
  // wherever someone else has put it since.
  if (DeviceTypeOf(handle) != DeviceType::Disk || readEnd < count) return;
  if (Offset(handle) != readEnd) return;
  calls_.lseek(handle, static_cast<off_t>(readEnd - count), SEEK_SET);
}

void PosixPlatform::Close(Handle handle) { calls_.close(handle); }

void PosixPlatform::ExitProcess(int32_t status) {
  calls_.exit(status);
  std::abort();  // not reached: the system's exit does not return
}

Platform& RealSystem() { return realSystem; }

bool KeepsExitStatus(int32_t status) { return status > 0 && status <= 255; }

}  // namespace vetsi::platform
