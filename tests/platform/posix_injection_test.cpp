// The POSIX platform with answers of the system that a real descriptor cannot
// be made to give: the platform is built over a table of system calls whose
// read, write and poll are this test's, which pass on to the system unless a
// test has armed an answer.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/test_fds.h"
#include "posix_platform.h"

namespace vetsi::platform {
namespace {

// write: the next call claims this many bytes more than it was offered.
std::atomic<size_t> writeExcess{0};
std::atomic<int> writeCalls{0};
// write: the next call fails with this errno (0: passes on).
std::atomic<int> writeError{0};
// poll: fails with this errno (0: passes on).
std::atomic<int> pollError{0};
std::atomic<int> pollCalls{0};
// read: how many calls a signal interrupted.
std::atomic<int> readsInterrupted{0};
// read: the next call claims this many bytes more than it was asked for.
std::atomic<size_t> readExcess{0};
// fstat: this descriptor is shown as a block device (-1: none is).
std::atomic<int> blockDevice{-1};
// Where a failing poll's caller would wait for ever, this descriptor is given
// a byte after a few calls, so that a test fails instead of hanging.
std::atomic<int> pollRescue{-1};

ssize_t Write(int fd, const void* bytes, size_t count) {
  ++writeCalls;
  if (const size_t excess = writeExcess.exchange(0)) return static_cast<ssize_t>(count + excess);
  if (const int error = writeError.exchange(0)) {
    errno = error;
    return -1;
  }
  return ::write(fd, bytes, count);
}

ssize_t Read(int fd, void* buffer, size_t size) {
  if (const size_t excess = readExcess.exchange(0)) return static_cast<ssize_t>(size + excess);
  const ssize_t n = ::read(fd, buffer, size);
  if (n < 0 && errno == EINTR) ++readsInterrupted;
  return n;
}

int Poll(pollfd* fds, nfds_t count, int timeout) {
  if (const int error = pollError.load()) {
    if (++pollCalls == 3 && pollRescue >= 0) ::write(pollRescue.load(), "x", 1);
    errno = error;
    return -1;
  }
  return ::poll(fds, count, timeout);
}

int Fstat(int fd, struct stat* info) {
  const int result = ::fstat(fd, info);
  if (result == 0 && fd == blockDevice) {
    info->st_mode = (info->st_mode & ~static_cast<mode_t>(S_IFMT)) | S_IFBLK;
  }
  return result;
}

constexpr SystemCalls kInjecting = [] {
  SystemCalls calls = kSystemCalls;
  calls.read = &Read;
  calls.write = &Write;
  calls.poll = &Poll;
  calls.fstat = &Fstat;
  return calls;
}();

PosixPlatform injecting(kInjecting);

}  // namespace
}  // namespace vetsi::platform

namespace vetsi::platform {
namespace {

using testing::Pipe;

// An answer of more bytes than were asked for would make the rest to write
// wrap around and send whatever memory follows: it is a failed write instead.
TEST(PosixInjection, AWriteClaimingMoreThanItWasOfferedFails) {
  Pipe pipe;
  const uint8_t bytes[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
  writeCalls = 0;
  writeExcess = 1;
  EXPECT_EQ(injecting.Write(pipe.write.fd, bytes, sizeof bytes), kGeneralFailure);
  EXPECT_EQ(writeCalls, 1);
}

// The conditions of a failed write that only a full device, a quota or a
// device error give, each as the code the original platform reports.
TEST(PosixInjection, FailedWritesAnswerWithTheOriginalCodes) {
  struct Case {
    int error;
    int32_t code;
    const char* why;
  };
  for (const Case& c :
       {Case{ENOSPC, 112, "a full device"}, Case{EDQUOT, 112, "a quota reached is a full disk too"},
        Case{EIO, 1117, "a device error"}, Case{ENOMEM, 31, "any other condition"}}) {
    Pipe pipe;
    const uint8_t byte = 'x';
    writeError = c.error;
    EXPECT_EQ(injecting.Write(pipe.write.fd, &byte, 1), c.code) << c.why;
  }
}

// A block device is a disk as DeviceTypeOf sees it, and is given back to
// under the same rule as a file (here a file the system call shows as one).
TEST(PosixInjection, ABlockDeviceTakesBytesBackAsAFileDoes) {
  const std::string file = testing::TempFile("0123456789");
  testing::Fd disk(open(file.c_str(), O_RDONLY));
  blockDevice = disk.fd;
  uint8_t buffer[8];
  uint32_t count = 0;
  ASSERT_EQ(injecting.Read(disk.fd, buffer, sizeof buffer, count), 0);
  EXPECT_EQ(injecting.DeviceTypeOf(disk.fd), DeviceType::Disk);
  injecting.GiveBack(disk.fd, injecting.Offset(disk.fd), 3);
  blockDevice = -1;
  EXPECT_EQ(lseek(disk.fd, 0, SEEK_CUR), 5);
  unlink(file.c_str());
}

// So would a read's: the reader would take bytes past its buffer.
TEST(PosixInjection, AReadClaimingMoreThanItWasAskedForFails) {
  Pipe pipe;
  uint8_t buffer[8];
  uint32_t count = 0;
  readExcess = 4096 - sizeof buffer;
  EXPECT_EQ(injecting.Read(pipe.read.fd, buffer, sizeof buffer, count), kGeneralFailure);
  EXPECT_EQ(count, 0u);
}

// A wait for a non-blocking descriptor that fails is the read's or the write's
// own failure, not a reason to try again.
TEST(PosixInjection, AFailedWaitIsTheCallsOwnError) {
  Pipe pipe;
  fcntl(pipe.read.fd, F_SETFL, O_NONBLOCK);
  pollCalls = 0;
  pollRescue = pipe.write.fd;
  pollError = ENOMEM;
  uint8_t buffer[16];
  uint32_t count = 0;
  const int32_t result = injecting.Read(pipe.read.fd, buffer, sizeof buffer, count);
  pollError = 0;
  pollRescue = -1;
  EXPECT_EQ(result, kGeneralFailure);
  EXPECT_EQ(pollCalls, 1);
}

// A signal whose handler does not ask for restarted calls interrupts a read
// that waits; the bytes that come later must still arrive.
TEST(PosixInjection, AnInterruptedReadGoesOnWaiting) {
  struct sigaction action = {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART
  struct sigaction previous;
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  Pipe pipe;
  readsInterrupted = 0;
  std::atomic<bool> done{false};
  int32_t result = -1;
  uint8_t buffer[16];
  uint32_t count = 0;
  std::thread reader([&] {
    result = injecting.Read(pipe.read.fd, buffer, sizeof buffer, count);
    done = true;
  });
  // The reader may not be waiting yet when a signal comes: signal until one
  // has interrupted its read.
  while (readsInterrupted == 0 && !done) {
    pthread_kill(reader.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(done) << "the read ended at the signal";
  ASSERT_EQ(::write(pipe.write.fd, "3 5", 3), 3);
  reader.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "3 5");
}

}  // namespace
}  // namespace vetsi::platform
