#include "console/console_stream.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/io_status.h"
#include "error_layer/error_layer.h"
#include "errors/error_kinds.h"
#include "platform/memory_platform.h"

namespace vetsi {
namespace {

using platform::DeviceType;
using testing::MemoryPlatform;
using testing::ReadAnswer;

class StreamTest : public ::testing::Test {
 protected:
  StreamTest() {
    ConsoleIn.Reset(system);
    ConsoleOut.Reset(system);
    IoStatus = 0;
  }

  // The bytes taken until the end of input (at most `limit` of them), the end
  // shown as "$".
  static std::string TakeAll(size_t limit = 1000) {
    std::string taken;
    for (size_t i = 0; i < limit; ++i) {
      const int byte = ConsoleIn.TakeByte();
      if (byte == TConsoleStream::kEndOfInput) return taken + "$";
      taken += static_cast<char>(byte);
    }
    return taken;
  }

  static void Put(const std::string& bytes) {
    ConsoleOut.PutBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  MemoryPlatform system;
};

TEST_F(StreamTest, ShortReadsJoinAndTheEndStays) {
  system.in().reads = {{"ab"}, {"c"}};
  EXPECT_EQ(TakeAll(), "abc$");
  // The empty read is kept: later takes do not ask the system again.
  EXPECT_EQ(TakeAll(), "$");
  EXPECT_EQ(system.in().readSizes, (std::vector<uint32_t>{128, 128, 128}));
  EXPECT_EQ(IoStatus, 0);
}

TEST_F(StreamTest, ReadsAskForAtMostTheBuffer) {
  const std::string line(300, 'x');
  system.in().reads = {{line}};
  EXPECT_EQ(TakeAll(), line + "$");
  EXPECT_EQ(system.trace, (std::vector<std::string>{"read 0: " + line.substr(0, 128),
                                                    "read 0: " + line.substr(0, 128),
                                                    "read 0: " + line.substr(0, 44), "read 0: "}));
}

TEST_F(StreamTest, CtrlZEndsTheInputForGood) {
  system.in().reads = {{"a\x1A"
                        "b"},
                       {"c"}};
  EXPECT_EQ(TakeAll(), "a$");
  EXPECT_EQ(TakeAll(), "$");
  EXPECT_EQ(system.in().readSizes.size(), 1u);
}

TEST_F(StreamTest, RefusedReadEndsOnlyOnceAndBrokenPipeEndsQuietly) {
  system.in().reads = {{"", 5}, {"a"}, {"", platform::kBrokenPipe}, {"never"}};
  EXPECT_EQ(TakeAll(), "$");
  EXPECT_EQ(TakeIoStatus(), 5);
  // The refused read is not kept; the writer that went away is, with no status.
  EXPECT_EQ(TakeAll(), "a$");
  EXPECT_EQ(TakeAll(), "$");
  EXPECT_EQ(IoStatus, 0);
  EXPECT_EQ(system.in().reads.size(), 1u);
}

TEST_F(StreamTest, StepBackGivesTheByteAgainAcrossARefill) {
  system.in().reads = {{"a"}, {"b"}};
  EXPECT_EQ(ConsoleIn.TakeByte(), 'a');
  EXPECT_EQ(ConsoleIn.TakeByte(), 'b');
  ConsoleIn.StepBack();
  EXPECT_EQ(TakeAll(), "b$");
}

TEST_F(StreamTest, SkipLineEndsAtLfCrLfOrTheEnd) {
  struct Case {
    std::string input, after;
  };
  const Case cases[] = {
      {"abc\nX", "X$"},   {"a\r\nX", "X$"},      {"a\rb\nX", "X$"},  // a lone CR is skipped
      {"a\r\r\nX", "X$"}, {"\r\r\n\nX", "\nX$"}, {"\nX", "X$"},
      {"a", "$"},         {"a\r", "$"},          {"a\x1A\nX", "$"},
  };
  for (const Case& c : cases) {
    ConsoleIn.Reset(system);
    system.in().reads = {{c.input}};
    ConsoleIn.SkipLine();
    EXPECT_EQ(TakeAll(), c.after) << c.input;
  }
}

// At the end the bytes read but not taken are given back to the input; the
// 0x1A that marks an end already met is none of them, a 0x1A of the input is.
// Where the input's offset has moved since the last read, nothing goes back.
TEST_F(StreamTest, ClosingInputGivesBackWhatWasNotTaken) {
  constexpr int kAll = -1;  // take until the end of input
  struct Case {
    std::deque<ReadAnswer> reads;
    int takes;
    uint32_t givenBack;
    int64_t movedBy = 0;  // the offset moved by someone else before the end
  };
  const Case cases[] = {
      {{{"3 5\r\n\r\nline3\n"}}, 7, 6},
      {{{"ab"}, {"cd"}}, 3, 1},  // only the bytes of the last read are held, and its end
      {{{"a\x1A"
         "bc"}},
       kAll,
       3},
      {{{"\x1A"}}, kAll, 1},
      {{{"ab"}}, kAll, 0},  // the end mark stays
      {{}, kAll, 0},
      {{{"", 5}}, 1, 0},  // a refused read holds nothing
      {{{"abc"}}, 0, 0},  // never opened
      {{{"ab"}}, 1, 0, 35},
  };
  for (const Case& c : cases) {
    ConsoleIn.Reset(system);
    system.in().reads = c.reads;
    system.in().givenBack = 0;
    if (c.takes == kAll) TakeAll();
    for (int i = 0; i < c.takes; ++i) ConsoleIn.TakeByte();
    system.in().offset += c.movedBy;
    ConsoleIn.CloseStream();
    EXPECT_EQ(system.in().givenBack, c.givenBack) << "case " << (&c - cases);
  }
  IoStatus = 0;
}

TEST_F(StreamTest, InputThatCannotOpenStores104AndTriesAgain) {
  system.in().handleError = 6;
  EXPECT_EQ(TakeAll(), "$");
  EXPECT_EQ(ConsoleIn.Mode(), TStreamMode::smClosed);
  EXPECT_EQ(TakeIoStatus(), 104);
  system.in().handleError = 0;
  system.in().reads = {{"z"}};
  EXPECT_EQ(TakeAll(), "z$");
  EXPECT_EQ(system.in().handleRequests, 2);
}

TEST_F(StreamTest, AFullBufferGoesOutAtOnce) {
  system.out().type = DeviceType::Pipe;
  const std::string bytes(427, 'y');
  Put(bytes.substr(0, 127));
  EXPECT_TRUE(system.trace.empty());
  Put(bytes.substr(127, 1));
  Put(bytes.substr(128));
  EXPECT_EQ(system.trace, (std::vector<std::string>{"write 1: " + bytes.substr(0, 128),
                                                    "write 1: " + bytes.substr(128, 128),
                                                    "write 1: " + bytes.substr(256, 128)}));
  ConsoleOut.StatementFlush();  // a pipe waits for the end
  EXPECT_EQ(system.trace.size(), 3u);
  ConsoleOut.CloseStream();
  EXPECT_EQ(system.out().written, bytes);
  EXPECT_EQ(IoStatus, 0);
}

TEST_F(StreamTest, OnlyACharacterDeviceWritesThrough) {
  struct Case {
    DeviceType type;
    size_t writesAtFlush;
  };
  for (const Case c : {Case{DeviceType::Character, 1}, Case{DeviceType::Disk, 0},
                       Case{DeviceType::Pipe, 0}, Case{DeviceType::Other, 0}}) {
    MemoryPlatform device;
    device.out().type = c.type;
    ConsoleOut.Reset(device);
    ConsoleOut.PutText(u"ab");
    ConsoleOut.PutLineEnd();
    EXPECT_EQ(device.trace.size(), c.writesAtFlush);
    ConsoleOut.CloseStream();
    EXPECT_EQ(device.trace, std::vector<std::string>{"write 1: ab\r\n"});
  }
}

TEST_F(StreamTest, ARefusedWriteLosesTheBufferAndDropsTheRest) {
  system.out().writeAnswers = {232};
  Put(std::string(100, 'a'));
  Put(std::string(200, 'b'));
  EXPECT_EQ(system.trace.size(), 1u);
  EXPECT_EQ(system.trace[0],
            "write 1 refused 232: " + std::string(100, 'a') + std::string(28, 'b'));
  ConsoleOut.WriteOutBuffer();  // nothing waits any more
  EXPECT_EQ(system.trace.size(), 1u);
  EXPECT_EQ(TakeIoStatus(), 232);
  Put("c");  // the stream stays open and works on
  ConsoleOut.CloseStream();
  EXPECT_EQ(system.out().written, "c");
}

// A fault inside the system's write leaves it without a return; the last
// resort then writes out what the stream still holds. Bytes already handed to
// the system must not be handed again, whether the buffer was written out or
// had just become full.
TEST_F(StreamTest, BytesOfAWriteLeftByAFaultAreNotHandedAgain) {
  const std::string full(ConsoleBufferSize, 'f');
  const std::function<void()> writes[] = {
      [] { Put("35"), ConsoleOut.WriteOutBuffer(); },  // the end of a statement
      [&] { Put(full + "r"); },                        // a buffer that became full
  };
  for (const auto& write : writes) {
    ConsoleOut.Reset(system);
    system.trace.clear();
    system.out().abandonNextWrite = true;
    EXPECT_THROW(write(), testing::WriteAbandoned);
    ConsoleOut.CloseStream();
    ASSERT_EQ(system.trace.size(), 1u) << system.trace.back();
  }
}

TEST_F(StreamTest, OutputThatCannotOpenStores105AndDropsTheBytes) {
  struct Case {
    DeviceType type;
    int32_t handleError;
    int closes;
  };
  for (const Case c : {Case{DeviceType::Unknown, 0, 1}, Case{DeviceType::Pipe, 6, 0}}) {
    MemoryPlatform device;
    device.out().type = c.type;
    device.out().handleError = c.handleError;
    ConsoleOut.Reset(device);
    ConsoleOut.PutText(u"");  // even an empty text opens
    EXPECT_EQ(ConsoleOut.Mode(), TStreamMode::smClosed);
    EXPECT_EQ(TakeIoStatus(), 105);
    Put("x");
    EXPECT_EQ(TakeIoStatus(), 105);
    ConsoleOut.PutLineEnd();
    ConsoleOut.CloseStream();
    EXPECT_TRUE(device.trace.empty());
    EXPECT_EQ(device.out().handleRequests, 3);
    EXPECT_EQ(device.out().closes, c.closes * 3);
    EXPECT_EQ(IoStatus, 105);
    IoStatus = 0;
  }
}

TEST_F(StreamTest, TextGoesOutInUtf8) {
  // Windows writes in the system's ANSI code page (windows_codepage_test).
  if (VETSI_TEST_WINDOWS) GTEST_SKIP() << "UTF-8 is the code page of POSIX";
  system.out().type = DeviceType::Character;
  ConsoleOut.PutText(u"\u00e9\u20ac\U0001F600|\xD800|");
  ConsoleOut.StatementFlush();
  EXPECT_EQ(system.out().written, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80|\xEF\xBF\xBD|");
}

TEST(CheckIo, RaisesThePendingCodeWithItsMessage) {
  InstallErrorLayer();
  struct Case {
    int32_t code;
    const char* message;
  };
  const Case cases[] = {{2, "File not found"},
                        {3, "Invalid file name"},
                        {4, "Too many open files"},
                        {5, "File access denied"},
                        {100, "Read beyond end of file"},
                        {101, "Disk full"},
                        {106, "Invalid numeric input"},
                        {104, "I/O error 104"},
                        {232, "I/O error 232"},
                        {-7, "I/O error -7"}};
  for (const Case& c : cases) {
    SetIoStatus(c.code);
    try {
      CheckIo();
      ADD_FAILURE() << c.code << " raised nothing";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.MessageText(), c.message);
      EXPECT_EQ(error.StatusCode(), c.code);
      EXPECT_EQ(error.KindName(), "EInOutError");
    }
    EXPECT_EQ(IoStatus, 0);
  }
  EXPECT_NO_THROW(CheckIo());
}

}  // namespace
}  // namespace vetsi
