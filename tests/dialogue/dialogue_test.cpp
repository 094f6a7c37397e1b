// The dialogue on the in-memory platform: which bytes reach the system, in
// which calls, in which order, and how the run ends.
#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/console_stream.h"
#include "errors/error_kinds.h"
#include "platform/memory_platform.h"

namespace vetsi {
namespace {

using platform::DeviceType;
using testing::MemoryPlatform;
using testing::ProcessExit;
using testing::ReadAnswer;

// On a character device the prompt goes out in a write of its own, so console traces start with
// this entry; on a pipe or disk the prompt instead shares one write with what follows.
const std::string kPrompt = "write 1: Zadej 2 cisla: ";

// One run of the dialogue: the answers its reads get, the type of standard output, every system
// call it must make in order, and how the run must end.
struct Case {
  const char* name;
  std::vector<ReadAnswer> input;  // one answer a read: a console gives a line at a time
  DeviceType out;
  std::vector<std::string> trace;
  int32_t status;  // -1: an EInOutError with `escaped` as its message leaves the dialogue
  const char* escaped = "";
  // Answers for successive writes; {112, 112} refuses both the prompt and the report that follows.
  std::vector<int32_t> writeAnswers = {};
};

// Each trace is compared whole, so order matters: in the not-a-number case the second line is read
// before the report is written.
const Case kCases[] = {
    {"console",
     {{"3 5\r\n"}, {"\r\n"}},
     DeviceType::Character,
     {kPrompt, "read 0: 3 5\r\n", "write 1: vetsi je:    5.000\r\n", "read 0: \r\n"},
     0},
    {"console, two lines",
     {{"3\r\n"}, {"5\r\n"}, {"\r\n"}},
     DeviceType::Character,
     {kPrompt, "read 0: 3\r\n", "read 0: 5\r\n", "write 1: vetsi je:    5.000\r\n", "read 0: \r\n"},
     0},
    {"console, not a number: the second line is read before the report",
     {{"abc\r\n"}, {"5\r\n"}, {"\r\n"}},
     DeviceType::Character,
     {kPrompt, "read 0: abc\r\n", "read 0: 5\r\n",
      "write 1: EInOutError: Invalid numeric input\r\n"},
     0},
    {"console, end-of-input key at once",
     {{""}},
     DeviceType::Character,
     {kPrompt, "read 0: ", "write 1: vetsi je:    0.000\r\n"},
     0},
    {"console, Ctrl-Z",
     {{"\x1A\r\n"}},
     DeviceType::Character,
     {kPrompt, "read 0: \x1A\r\n", "write 1: vetsi je:    0.000\r\n"},
     0},
    {"pipe: one write at the end",
     {{"3 5\r\n\r\n"}},
     DeviceType::Pipe,
     {"read 0: 3 5\r\n\r\n", "write 1: Zadej 2 cisla: vetsi je:    5.000\r\n"},
     0},
    {"equal values choose the second",
     {{"0 -0\r\n\r\n"}},
     DeviceType::Disk,
     {"read 0: 0 -0\r\n\r\n", "write 1: Zadej 2 cisla: vetsi je:   -0.000\r\n"},
     0},
    {"too large for a double: the second number is not read",
     {{"1e400 "}, {"2\r\n"}},
     DeviceType::Pipe,
     {"read 0: 1e400 ", "write 1: Zadej 2 cisla: EOverflow: Floating point overflow\r\n"},
     0},
    {"a status pending across an overflow leaves the dialogue",
     {{"abc 1e400\r\n"}},
     DeviceType::Pipe,
     {"read 0: abc 1e400\r\n"},
     -1,
     "Invalid numeric input"},
    {"refused input",
     {{"", 6}, {"", 6}, {"", 6}},
     DeviceType::Character,
     {kPrompt, "read 0 refused 6", "read 0 refused 6", "read 0 refused 6",
      "write 1: EInOutError: I/O error 6\r\n"},
     0},
    {"output of unknown type: nothing written, nothing read",
     {{"3 5\r\n\r\n"}},
     DeviceType::Unknown,
     {},
     -1,
     "I/O error 105"},
    {"a console that refuses the prompt, then the report",
     {{"3 5\r\n\r\n"}},
     DeviceType::Character,
     {"write 1 refused 112: Zadej 2 cisla: ",
      "write 1 refused 112: EInOutError: I/O error 112\r\n"},
     -1,
     "I/O error 112",
     {112, 112}},
    {"a pipe that refuses the end: bytes lost, status unchanged",
     {{"3 5\r\n\r\n"}},
     DeviceType::Pipe,
     {"read 0: 3 5\r\n\r\n", "write 1 refused 232: Zadej 2 cisla: vetsi je:    5.000\r\n"},
     0,
     "",
     {232}},
};

// Test names carry only the index, so this lets a failure show the case's readable name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DialogueTest : public ::testing::TestWithParam<Case> {};

TEST_P(DialogueTest, Runs) {
  const Case& c = GetParam();
  MemoryPlatform system;
  // Copied into the platform's queue, one answer used per read call.
  system.in().reads.assign(c.input.begin(), c.input.end());
  system.out().type = c.out;
  system.out().writeAnswers.assign(c.writeAnswers.begin(), c.writeAnswers.end());
  try {
    // RunDialogue must never return: it ends either through the platform's ProcessExit or by
    // letting an EInOutError escape.
    RunDialogue(system);
    ADD_FAILURE() << "the dialogue returned instead of ending the process";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.status, c.status);
  } catch (const EInOutError& error) {
    // An escape is accepted only in a case marked -1, and then only with the expected message.
    EXPECT_EQ(c.status, -1);
    EXPECT_EQ(error.MessageText(), c.escaped);
  }
  // The trace is checked however the run ended, so an escape must still leave the expected calls
  // behind.
  EXPECT_EQ(system.trace, c.trace);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogueTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           // Case names hold spaces and punctuation, which gtest does not allow in
                           // parameter names, so the index is used instead.
                           return "case" + std::to_string(param.index);
                         });

// A message may carry text beyond ASCII (a file name): it reaches the stream
// as the same UTF-8, not byte by byte widened.
TEST(ReportError, WritesKindAndMessageOnOneLine) {
  MemoryPlatform system;
  system.out().type = DeviceType::Character;
  // ReportError writes through the global ConsoleOut, so it is bound to this platform first; the
  // character device makes the line go out without a close.
  ConsoleOut.Reset(system);
  // The multi-byte sequences must reach the trace exactly as given, unchanged between the message
  // and the write.
  ReportError(EOverflow("Soubor \xC5\xBEluv\xC3\xA1"));
  EXPECT_EQ(system.trace,
            std::vector<std::string>{"write 1: EOverflow: Soubor \xC5\xBEluv\xC3\xA1\r\n"});
}

}  // namespace
}  // namespace vetsi
