// The console streams: a buffered byte stream over one standard handle, opened
// on first use. Input keeps its end once met; output gathers bytes in the
// buffer and hands them to the system when it is full, at the end of a write
// statement on a character device, and at program end. No operation raises:
// failures are stored in IoStatus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace vetsi {

enum class TStreamMode : uint8_t { smClosed, smInput, smOutput };

inline constexpr size_t ConsoleBufferSize = 128;

// The line-break style of every stream: a line end is CR LF, and the byte
// 0x1A in the input is the end of the input. The streams know no other.
inline constexpr bool DefaultUseCrLf = true;

class TConsoleStream {
 public:
  // What TakeByte returns at the end of the input.
  static constexpr int kEndOfInput = -1;

  explicit constexpr TConsoleStream(platform::StdStream which) : which_(which) {}

  // Back to the start-up state, over `system`; the handle is taken again on
  // first use.
  void Reset(platform::Platform& system);

  TStreamMode Mode() const { return mode_; }

  // Input. TakeByte gives the next byte (0 to 255) or kEndOfInput; StepBack
  // gives back the byte just taken; SkipLine consumes up to and including the
  // next LF or CR LF (a lone CR does not end a line), or to the end of input.
  int TakeByte() {
    if (mode_ == TStreamMode::smInput && position_ < fill_ && buffer_[position_] != kCtrlZ) {
      return buffer_[position_++];
    }
    return TakeByteSlow();
  }
  void StepBack() { --position_; }
  void SkipLine();

  // Output. A count of 0 writes nothing but still opens the stream.
  void PutBytes(const uint8_t* bytes, size_t count);
  // Text in UTF-16, written in the ANSI code page.
  void PutText(std::u16string_view text);
  // Text already in the ANSI code page, written as it is.
  void PutAnsi(std::string_view text) {
    PutBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  // CR LF, then the statement's flush.
  void PutLineEnd();
  // The end of a write statement: only a character device gets its bytes now.
  void StatementFlush();
  void WriteOutBuffer();

  // At program end: an output stream writes out what it holds; an input
  // stream gives back the bytes it read but did not take, so that whoever
  // reads the input next (a script's next command) starts where the dialogue
  // stopped.
  void CloseStream();

  bool EnsureInputOpen();
  bool EnsureOutputOpen();

 private:
  static constexpr uint8_t kCtrlZ = 0x1A;

  int TakeByteSlow();
  // Hands the waiting bytes to the system; false when it refused them.
  bool WriteBuffer();

  platform::StdStream which_;
  platform::Platform* system_ = nullptr;
  TStreamMode mode_ = TStreamMode::smClosed;
  bool writeThrough_ = false;
  // Input only: the buffer holds the mark of the end, no byte of the input.
  bool endMarked_ = false;
  platform::Handle handle_ = -1;
  // Input: the next byte to take. Output: the number of bytes waiting.
  uint32_t position_ = 0;
  uint32_t fill_ = 0;  // input only: the valid bytes
  // Input only: the handle's offset after the read that filled the buffer.
  int64_t readEnd_ = platform::kNoOffset;
  uint8_t buffer_[ConsoleBufferSize] = {};
};

extern TConsoleStream ConsoleIn;
extern TConsoleStream ConsoleOut;
extern TConsoleStream ConsoleErr;

}  // namespace vetsi
