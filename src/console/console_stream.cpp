#include "console/console_stream.h"

#include <cstring>
#include <memory>
#include <string>

#include "console/io_status.h"
#include "platform/codepage.h"

namespace vetsi {

using platform::DeviceType;

static_assert(DefaultUseCrLf, "the streams end lines with CR LF and end input at 0x1A");

constinit TConsoleStream ConsoleIn(platform::StdStream::Input);
constinit TConsoleStream ConsoleOut(platform::StdStream::Output);
constinit TConsoleStream ConsoleErr(platform::StdStream::Error);

// Built in place: assigning a new stream would build it aside and copy it.
void TConsoleStream::Reset(platform::Platform& system) {
  std::construct_at(this, which_);
  system_ = &system;
}

namespace {
// A stream that cannot be used at all stores its own code: the reason the
// system gave, if any, is not what the program reports.
bool NotOpened(int32_t code) {
  SetIoStatus(code);
  return false;
}
}  // namespace

bool TConsoleStream::EnsureInputOpen() {
  position_ = fill_ = 0;
  endMarked_ = false;
  mode_ = TStreamMode::smClosed;
  if (system_->StandardHandle(which_, handle_) != 0) return NotOpened(kInputNotOpen);
  // The device type of input is not examined: whatever it is, it is read.
  mode_ = TStreamMode::smInput;
  return true;
}

bool TConsoleStream::EnsureOutputOpen() {
  position_ = 0;
  mode_ = TStreamMode::smClosed;
  if (system_->StandardHandle(which_, handle_) != 0) return NotOpened(kOutputNotOpen);
  const DeviceType type = system_->DeviceTypeOf(handle_);
  if (type == DeviceType::Unknown) {
    system_->Close(handle_);
    return NotOpened(kOutputNotOpen);
  }
  // A person may be watching a character device: each statement's bytes go
  // out at its end.
  writeThrough_ = type == DeviceType::Character;
  mode_ = TStreamMode::smOutput;
  return true;
}

int TConsoleStream::TakeByteSlow() {
  if (mode_ != TStreamMode::smInput && !EnsureInputOpen()) return kEndOfInput;
  if (position_ < fill_) {
    // Nothing after a 0x1A is ever read: it stays where it is.
    if (buffer_[position_] == kCtrlZ) return kEndOfInput;
    return buffer_[position_++];
  }
  position_ = fill_ = 0;
  uint32_t count = 0;
  const int32_t error = system_->Read(handle_, buffer_, ConsoleBufferSize, count);
  if (error != 0 && error != platform::kBrokenPipe) {
    // A refused read is the end of input only this once: the next take asks again.
    SetIoStatus(error);
    return kEndOfInput;
  }
  fill_ = count;
  // Where this read left the input's offset: the give-back at the end moves
  // it only if it is still there.
  if (fill_ > 0) readEnd_ = system_->Offset(handle_);
  if (fill_ == 0) {
    // The end stays: a 0x1A in the buffer answers every later take.
    buffer_[0] = kCtrlZ;
    fill_ = 1;
    endMarked_ = true;
    return kEndOfInput;
  }
  return TakeByte();
}

void TConsoleStream::SkipLine() {
  for (;;) {
    int byte = TakeByte();
    if (byte == kEndOfInput || byte == '\n') return;
    if (byte == '\r') {
      byte = TakeByte();
      if (byte == '\n' || byte == kEndOfInput) return;
      StepBack();
    }
  }
}

bool TConsoleStream::WriteBuffer() {
  // The bytes count as handed over before the system sees them: a fault inside
  // the write leaves it without a return, and the last resort's write-out must
  // not send them a second time.
  const uint32_t count = position_;
  position_ = 0;
  const int32_t error = system_->Write(handle_, buffer_, count);
  if (error != 0) {
    SetIoStatus(error);
    return false;
  }
  return true;
}

void TConsoleStream::PutBytes(const uint8_t* bytes, size_t count) {
  if (mode_ != TStreamMode::smOutput && !EnsureOutputOpen()) return;
  for (;;) {
    const size_t room = ConsoleBufferSize - position_;
    if (room > count) {
      if (count > 0) std::memcpy(buffer_ + position_, bytes, count);
      position_ += static_cast<uint32_t>(count);
      return;
    }
    // A buffer that becomes full goes out at once; if the system refuses it,
    // the rest of these bytes is dropped.
    std::memcpy(buffer_ + position_, bytes, room);
    position_ = ConsoleBufferSize;
    bytes += room;
    count -= room;
    if (!WriteBuffer()) return;
  }
}

void TConsoleStream::PutText(std::u16string_view text) {
  // Every text of the program fits the buffer on the stack, so a report goes
  // out even while memory is exhausted; only an outsized one (a long file name
  // in a message) takes memory for its bytes.
  constexpr size_t kStackUnits = 256;
  if (text.size() <= kStackUnits) {
    char bytes[kStackUnits * platform::kMaxBytesPerUnit];
    PutBytes(reinterpret_cast<const uint8_t*>(bytes), platform::EncodeAnsi(text, bytes));
    return;
  }
  const std::string bytes = platform::EncodeAnsi(text);
  PutBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void TConsoleStream::PutLineEnd() {
  static constexpr uint8_t kCrLf[] = {'\r', '\n'};
  PutBytes(kCrLf, sizeof kCrLf);
  StatementFlush();
}

void TConsoleStream::StatementFlush() {
  if (mode_ == TStreamMode::smOutput && writeThrough_) WriteOutBuffer();
}

void TConsoleStream::WriteOutBuffer() {
  if (mode_ == TStreamMode::smOutput && position_ > 0) WriteBuffer();
}

void TConsoleStream::CloseStream() {
  // The standard handle itself stays open: it is not the program's to close.
  if (mode_ == TStreamMode::smInput) {
    // A 0x1A read from the input is given back with what follows it.
    const uint32_t unread = endMarked_ ? 0 : fill_ - position_;
    if (unread > 0) system_->GiveBack(handle_, readEnd_, unread);
    return;
  }
  WriteOutBuffer();
}

}  // namespace vetsi
