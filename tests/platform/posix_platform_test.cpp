// The POSIX platform against the real system: device types, and the codes its
// reads and writes answer with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "error_layer/real_faults.h"
#include "platform/faults.h"
#include "platform/platform.h"
#include "platform/test_fds.h"

namespace vetsi::platform {
namespace {

using testing::Fd;
using testing::Pipe;
using testing::TempFile;

int ClosedFd() {
  const int fd = open("/dev/null", O_RDONLY);
  close(fd);
  return fd;
}

class PosixPlatformTest : public ::testing::Test {
 protected:
  PosixPlatformTest() : system(RealSystem()) { system.PrepareProcess(); }
  Platform& system;
};

TEST_F(PosixPlatformTest, DeviceTypes) {
  Pipe pipe;
  const std::string file = TempFile();
  Fd regular(open(file.c_str(), O_RDONLY));
  Fd null(open("/dev/null", O_RDONLY));
  Fd directory(open("/tmp", O_RDONLY | O_DIRECTORY));
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  Fd socket0(pair[0]), socket1(pair[1]);
  EXPECT_EQ(system.DeviceTypeOf(pipe.read.fd), DeviceType::Pipe);
  EXPECT_EQ(system.DeviceTypeOf(regular.fd), DeviceType::Disk);
  EXPECT_EQ(system.DeviceTypeOf(null.fd), DeviceType::Character);
  EXPECT_EQ(system.DeviceTypeOf(directory.fd), DeviceType::Other);
  EXPECT_EQ(system.DeviceTypeOf(socket0.fd), DeviceType::Other);
  EXPECT_EQ(system.DeviceTypeOf(ClosedFd()), DeviceType::Unknown);
  unlink(file.c_str());
}

TEST_F(PosixPlatformTest, RefusedReadsAnswerWithTheOriginalCodes) {
  Fd writeOnly(open("/dev/null", O_WRONLY));
  Fd directory(open("/tmp", O_RDONLY | O_DIRECTORY));
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  Fd masterFd(master);
  close(slave);  // the other side has gone: the terminal's reads fail with EIO
  struct Case {
    int fd;
    int32_t code;
  };
  for (const Case c : {Case{ClosedFd(), kInvalidHandle}, Case{writeOnly.fd, kAccessDenied},
                       Case{directory.fd, kInvalidFunction}, Case{master, kDeviceIoError}}) {
    uint8_t buffer[16];
    uint32_t count = 99;
    EXPECT_EQ(system.Read(c.fd, buffer, sizeof buffer, count), c.code) << c.fd;
  }
}

TEST_F(PosixPlatformTest, RefusedWritesAnswerWithTheOriginalCodes) {
  Pipe noReader;
  noReader.read.Close();
  Fd readOnly(open("/dev/null", O_RDONLY));
  Fd full(open("/dev/full", O_WRONLY));
  const std::string file = TempFile();
  Fd regular(open(file.c_str(), O_WRONLY));
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &small);
  struct Case {
    int fd;
    int32_t code;
  };
  for (const Case c : {Case{noReader.write.fd, kPipeClosing}, Case{ClosedFd(), kInvalidHandle},
                       Case{readOnly.fd, kAccessDenied}, Case{full.fd, kDiskFull},
                       Case{regular.fd, kFileTooLarge}}) {
    const uint8_t bytes[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    // The file takes the 4 bytes below the limit; the rest of the write fails.
    EXPECT_EQ(system.Write(c.fd, bytes, sizeof bytes), c.code) << c.fd;
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  unlink(file.c_str());
}

// Through a non-blocking pipe a large write is taken in parts and must still
// arrive whole and in order; the reader on the other side waits likewise.
TEST_F(PosixPlatformTest, NonBlockingPipesWaitAndWritesGoOutWhole) {
  Pipe pipe;
  fcntl(pipe.read.fd, F_SETFL, O_NONBLOCK);
  fcntl(pipe.write.fd, F_SETFL, O_NONBLOCK);
  std::vector<uint8_t> sent(1 << 20);
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 7 + i / 251);
  std::vector<uint8_t> received;
  std::thread reader([&] {
    uint8_t buffer[128];
    uint32_t count = 0;
    while (system.Read(pipe.read.fd, buffer, sizeof buffer, count) == 0 && count > 0) {
      received.insert(received.end(), buffer, buffer + count);
    }
  });
  EXPECT_EQ(system.Write(pipe.write.fd, sent.data(), static_cast<uint32_t>(sent.size())), 0);
  pipe.write.Close();
  reader.join();
  EXPECT_TRUE(received == sent);
}

// Bytes read but not consumed go back to a regular file, for its next reader,
// while its offset is where the read left it; an offset moved since (by a
// write on the same open file, or another process) stays. A pipe cannot take
// bytes back and keeps its place.
TEST_F(PosixPlatformTest, GivenBackBytesAreReadAgainFromAFileOnly) {
  const std::string file = TempFile("0123456789");
  Fd regular(open(file.c_str(), O_RDWR));
  uint8_t buffer[16];
  uint32_t count = 0;
  ASSERT_EQ(system.Read(regular.fd, buffer, 8, count), 0);
  const int64_t readEnd = system.Offset(regular.fd);
  EXPECT_EQ(readEnd, 8);
  system.GiveBack(regular.fd, readEnd, 3);
  EXPECT_EQ(lseek(regular.fd, 0, SEEK_CUR), 5);
  ASSERT_EQ(system.Read(regular.fd, buffer, 3, count), 0);
  const int64_t secondEnd = system.Offset(regular.fd);
  ASSERT_EQ(system.Write(regular.fd, reinterpret_cast<const uint8_t*>("!"), 1), 0);
  system.GiveBack(regular.fd, secondEnd, 3);
  EXPECT_EQ(lseek(regular.fd, 0, SEEK_CUR), 9);
  EXPECT_EQ(testing::FileContent(file), "01234567!9");
  Pipe pipe;
  ASSERT_EQ(write(pipe.write.fd, "abcd", 4), 4);
  ASSERT_EQ(system.Read(pipe.read.fd, buffer, 2, count), 0);
  EXPECT_EQ(system.Offset(pipe.read.fd), kNoOffset);
  system.GiveBack(pipe.read.fd, 2, 2);
  ASSERT_EQ(system.Read(pipe.read.fd, buffer, sizeof buffer, count), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "cd");
  unlink(file.c_str());
}

// What the fault handlers make of the state the program inherits: a blocked
// fault signal is unblocked while they are installed, and a fault signal that
// a process sends gets the action there was before (ignored, or a host's
// handler), while a real fault still reaches its recovery point.
TEST(FaultSignals, InheritedStateHidesNoFault) {
  static int hostCalls = 0;
  struct sigaction host = {};
  host.sa_handler = [](int) { ++hostCalls; };
  sigemptyset(&host.sa_mask);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction oldTrap, oldBus;
  ASSERT_EQ(sigaction(SIGTRAP, &host, &oldTrap), 0);
  ASSERT_EQ(sigaction(SIGBUS, &ignore, &oldBus), 0);
  sigset_t segv, oldMask, mask;
  sigemptyset(&segv);
  sigaddset(&segv, SIGSEGV);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &segv, &oldMask), 0);

  InstallFaultHandlers([](const FaultRecord&) { std::abort(); });
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGSEGV), 0) << "still blocked";
  raise(SIGTRAP);
  EXPECT_EQ(hostCalls, 1);
  raise(SIGBUS);  // ignored, as it was
  FaultRecord fault;
  EXPECT_TRUE(RunWithFaultRecovery([](void*) { testing::WriteLowAddress(); }, nullptr, fault));
  EXPECT_EQ(fault.code, 0xC0000005u);
  RemoveFaultHandlers();

  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGTRAP, &oldTrap, nullptr);
  sigaction(SIGBUS, &oldBus, nullptr);
}

}  // namespace
}  // namespace vetsi::platform
