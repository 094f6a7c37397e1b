// The whole dialogue, in-process, on arbitrary input through the in-memory
// platform. Every run must end: with the exit (status 0) or with an error that
// leaves the dialogue for the last resort, and with one of the outputs the
// dialogue can write.
//
// Input: a control byte, then the bytes of standard input.
//   bits 0-1  standard output: console, disk file, pipe, or of unknown type
//   bits 2-3  how the input is handed out: in one piece, a line at a time (as a
//             console does), in short pieces, or a byte at a time
//   bit 4     one read somewhere is refused (code 6)
//   bit 5     the first write is refused (code 112)
// Where nothing is refused the output is also predicted exactly, by a model of
// the reading rules written here from scratch (blanks, tokens of at most 64
// bytes, Ctrl-Z, the line skip), and it must not depend on how the input is
// handed out.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "console/console_stream.h"
#include "dialogue/dialogue.h"
#include "errors/error_kinds.h"
#include "platform/memory_platform.h"
#include "vetsi/realtext.h"

namespace {

using vetsi::platform::DeviceType;
using vetsi::testing::MemoryPlatform;
using vetsi::testing::ProcessExit;
using vetsi::testing::ReadAnswer;

const std::string kPrompt = "Zadej 2 cisla: ";

struct Ending {
  std::string out;
  bool escaped = false;  // an error left the dialogue (the last resort's case)
  std::string escapedMessage;
  int32_t status = 0;
  bool operator==(const Ending&) const = default;
};

[[noreturn]] void Fail(const char* what, const Ending& got, const std::string& input) {
  std::fprintf(stderr, "%s\noutput: \"%s\", escaped %d (%s), status %d\ninput bytes:", what,
               got.out.c_str(), got.escaped, got.escapedMessage.c_str(),
               static_cast<int>(got.status));
  for (char c : input) std::fprintf(stderr, " %02X", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

// ---- The model: standard input as one string, every read answered. ----

class ModelInput {
 public:
  // A Ctrl-Z ends the input for good; nothing after it is read.
  explicit ModelInput(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\x1A'))) {}
  int Take() { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1; }
  void Back() { --pos_; }

  // Blanks (0 to 32), then up to 64 bytes above 32; the blank that ends the
  // token is left for the next reader. Sets `bad` for a text that is no number.
  vetsi::Extended ReadNumber(bool& bad) {
    int c;
    do c = Take();
    while (c >= 0 && c <= 32);
    if (c < 0) return vetsi::Extended();
    std::string token(1, static_cast<char>(c));
    while (token.size() < 64) {
      c = Take();
      if (c < 0) break;
      if (c <= 32) {
        Back();
        break;
      }
      token += static_cast<char>(c);
    }
    const vetsi::ParsedReal parsed = vetsi::ParseRealText(std::string_view(token));
    if (parsed.position != 0) bad = true;
    return parsed.value;
  }

  // Up to and with the next LF (a CR LF is one line end, a lone CR is not).
  void SkipLine() {
    for (int c = Take(); c >= 0 && c != '\n'; c = Take()) {
    }
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

Ending Model(std::string_view input) {
  ModelInput in(input);
  Ending e;
  e.out = kPrompt;
  bool bad = false;
  try {
    const double first = in.ReadNumber(bad).ToDouble();
    const double second = in.ReadNumber(bad).ToDouble();
    in.SkipLine();
    if (bad) {
      e.out += "EInOutError: Invalid numeric input\r\n";
      return e;
    }
    const double larger = first > second ? first : second;
    e.out += "vetsi je: " + vetsi::FormatReal(8, 3, larger) + "\r\n";
  } catch (const vetsi::EOverflow&) {
    e.out += "EOverflow: Floating point overflow\r\n";
    // A bad first number's status is still pending: the report's check raises it.
    if (bad) {
      e.escaped = true;
      e.escapedMessage = "Invalid numeric input";
      e.status = -1;
    }
  }
  return e;
}

// ---- The program ----

std::deque<ReadAnswer> HandOut(const std::string& input, unsigned mode, bool refuseOne) {
  std::deque<ReadAnswer> answers;
  size_t i = 0;
  unsigned step = 0;
  while (i < input.size()) {
    size_t n = input.size() - i;
    if (mode == 1) n = input.find('\n', i) == std::string::npos ? n : input.find('\n', i) - i + 1;
    if (mode == 2) n = std::min<size_t>(n, 1 + (step * 37) % 200);
    if (mode == 3) n = 1;
    answers.push_back({input.substr(i, n)});
    i += n;
    ++step;
  }
  if (refuseOne)
    answers.insert(answers.begin() + static_cast<long>(input.size() % (answers.size() + 1)),
                   {"", 6});
  return answers;
}

Ending RunProgram(const std::string& input, uint8_t control) {
  static const DeviceType kOut[] = {DeviceType::Character, DeviceType::Disk, DeviceType::Pipe,
                                    DeviceType::Unknown};
  MemoryPlatform system;
  system.out().type = kOut[control & 3];
  system.in().reads = HandOut(input, (control >> 2) & 3, (control & 0x10) != 0);
  if (control & 0x20) system.out().writeAnswers = {112};
  Ending e;
  try {
    vetsi::RunDialogue(system);
  } catch (const ProcessExit& exit) {
    e.status = exit.status;
  } catch (const vetsi::Exception& error) {
    // The last resort first writes out what standard output holds. (It ends
    // the process for good, which an in-process run cannot let it do.)
    vetsi::ConsoleOut.WriteOutBuffer();
    e.escaped = true;
    e.escapedMessage = error.MessageText();
    e.status = -1;
  }
  e.out = system.out().written;
  if (!system.err().written.empty()) Fail("something was written to standard error", e, input);
  return e;
}

// The outputs the dialogue can write at all, whatever the system answered:
// the prompt, the result line, a report line, each possibly refused (so
// missing), and always in this order.
bool IsDefinedOutput(const std::string& out) {
  std::string rest = out;
  const auto take = [&](const std::string& text) {
    if (rest.compare(0, text.size(), text) != 0) return false;
    rest.erase(0, text.size());
    return true;
  };
  take(kPrompt);
  if (take("vetsi je: ")) {
    const size_t end = rest.find("\r\n");
    if (end == std::string::npos || end < 8) return false;
    if (rest.find_first_not_of(" -0123456789.E+Inf") < end) return false;
    rest.erase(0, end + 2);
  }
  static const char* const kReports[] = {
      "", "EInOutError: Invalid numeric input\r\n", "EOverflow: Floating point overflow\r\n",
      "EInOutError: I/O error 6\r\n", "EInOutError: I/O error 112\r\n"};
  for (const char* report : kReports) {
    if (rest == report) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const Ending got = RunProgram(input, control);
  if (got.status != 0 && got.status != -1) Fail("an exit status other than 0", got, input);
  if (!IsDefinedOutput(got.out)) Fail("an output the dialogue never writes", got, input);

  const bool refused = (control & 0x30) != 0;
  if ((control & 3) == 3) {
    // Standard output of unknown type: nothing is written, nothing is read, and
    // the report's own failure leaves the dialogue.
    const Ending expected{"", true, "I/O error 105", -1};
    if (!refused && !(got == expected))
      Fail("an unusable output was not reported as 105", got, input);
  } else if (!refused && !(got == Model(input))) {
    const Ending expected = Model(input);
    std::fprintf(stderr, "expected: \"%s\", escaped %d\n", expected.out.c_str(), expected.escaped);
    Fail("the dialogue differs from the model", got, input);
  }
  return 0;
}
