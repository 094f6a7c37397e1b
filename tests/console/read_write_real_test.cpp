// Reading and writing numbers on the console streams.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console_stream.h"
#include "console/io_status.h"
#include "console/read_real.h"
#include "console/write_real.h"
#include "errors/error_kinds.h"
#include "platform/memory_platform.h"

namespace vetsi {
namespace {

using testing::MemoryPlatform;
using testing::ReadAnswer;

class RealStreamTest : public ::testing::Test {
 protected:
  RealStreamTest() {
    ConsoleIn.Reset(system);
    ConsoleOut.Reset(system);
    IoStatus = 0;
  }
  MemoryPlatform system;
};

uint64_t Bits(Extended value) { return std::bit_cast<uint64_t>(value.ToDouble()); }

TEST_F(RealStreamTest, ReadsTwoNumbersAsTheDialogueDoes) {
  constexpr int kEnd = TConsoleStream::kEndOfInput;
  struct Case {
    std::vector<ReadAnswer> input;
    uint64_t first, second;
    int32_t status;
    int next;  // what the stream gives after the two reads
  };
  const Case cases[] = {
      {{{"  \r\n\t 7 8\r\n"}}, 0x401C000000000000, 0x4020000000000000, 0, '\r'},
      {{}, 0, 0, 0, kEnd},
      {{{"abc 5"}}, 0, 0x4014000000000000, 106, kEnd},
      {{{"5 abc\r\n"}}, 0x4014000000000000, 0, 106, '\r'},
      // A run longer than a token is read as two numbers: 1 and 63 zeros, then 0.
      {{{"1" + std::string(64, '0') + "\n"}}, 0x4D03726987666191, 0, 0, '\n'},
      {{{"7"}}, 0x401C000000000000, 0, 0, kEnd},
      // A byte above 127 belongs to the token and spoils it; the digits before
      // it are the value.
      {{{"5\xA0 3"}}, 0x4014000000000000, 0x4008000000000000, 106, kEnd},
      {{{"\xEF\xBC\x91 3"}}, 0, 0x4008000000000000, 106, kEnd},
      {{{"1e400x 2"}}, 0x3FF0000000000000, 0x4000000000000000, 106, kEnd},
      {{{"-0 -.5\x1A"
         "9"}},
       0x8000000000000000,
       0xBFE0000000000000,
       0,
       kEnd},
      // A read refused inside a token ends the token there; the next read
      // starts afresh.
      {{{"12"}, {"", 5}, {"3 x"}}, 0x4028000000000000, 0x4008000000000000, 5, ' '},
      {{{"", 6}, {"4"}}, 0, 0x4010000000000000, 6, kEnd},
  };
  for (const Case& c : cases) {
    MemoryPlatform device;
    device.in().reads.assign(c.input.begin(), c.input.end());
    ConsoleIn.Reset(device);
    const std::string name = c.input.empty() ? "" : c.input[0].bytes;
    EXPECT_EQ(Bits(ReadReal(ConsoleIn)), c.first) << name;
    EXPECT_EQ(Bits(ReadReal(ConsoleIn)), c.second) << name;
    EXPECT_EQ(TakeIoStatus(), c.status) << name;
    EXPECT_EQ(ConsoleIn.TakeByte(), c.next) << name;
  }
}

TEST_F(RealStreamTest, OverflowInsideTheReadLeavesTheStatusAlone) {
  system.in().reads = {{"1e5000 7"}};
  SetIoStatus(106);
  EXPECT_THROW(ReadReal(ConsoleIn), EOverflow);
  EXPECT_EQ(IoStatus, 106);
  EXPECT_EQ(Bits(ReadReal(ConsoleIn)), 0x401C000000000000u);  // the token was consumed
}

TEST_F(RealStreamTest, WritesTheFieldWithBlanksBeyondTheLongestText) {
  WriteReal(ConsoleOut, 8, 3, Extended::FromDouble(5));
  WriteReal(ConsoleOut, 300, 3, Extended::FromDouble(-1.5));
  ConsoleOut.CloseStream();
  EXPECT_EQ(system.out().written, "   5.000" + std::string(294, ' ') + "-1.500");
  EXPECT_EQ(IoStatus, 0);
}

TEST_F(RealStreamTest, BlanksStopAfterAFailingRun) {
  // The text is 255 characters (250 blanks and "5.000"), so 745 blanks go in
  // front. Two runs of 64 fill the buffer and go out; the next two fail, and
  // no further run follows. The text itself is still handed to the stream.
  system.out().writeAnswers = {0, 112};
  WriteReal(ConsoleOut, 1000, 3, Extended::FromDouble(5));
  ConsoleOut.CloseStream();
  const std::string run(128, ' ');
  EXPECT_EQ(system.trace, (std::vector<std::string>{
                              "write 1: " + run, "write 1 refused 112: " + run, "write 1: " + run,
                              "write 1: " + std::string(122, ' ') + "5.000"}));
  EXPECT_EQ(IoStatus, 112);
}

}  // namespace
}  // namespace vetsi
