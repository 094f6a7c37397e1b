// The pending I/O status of the running thread and its check. Stream operations
// never raise: they store a code, and the statement's one `CheckIo` turns it
// into an EInOutError once the whole statement has run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vetsi {

// 0: nothing pending; otherwise the code of the most recent failure.
extern constinit thread_local int32_t IoStatus;

// Stores a non-zero code, replacing a pending one.
inline void SetIoStatus(int32_t code) { IoStatus = code; }

// The pending code; IoStatus is 0 afterwards.
inline int32_t TakeIoStatus() {
  const int32_t code = IoStatus;
  IoStatus = 0;
  return code;
}

struct TErrorRec {
  int32_t Code;
  std::string_view MessageText;
};

// The console's own codes: a standard stream that cannot be used at all, and
// a token that is not a number.
inline constexpr int32_t kInputNotOpen = 104;
inline constexpr int32_t kOutputNotOpen = 105;
inline constexpr int32_t kInvalidNumericInput = 106;

// The messages of the codes with a text of their own; every other code reads
// "I/O error <code>".
inline constexpr TErrorRec IoErrorTable[] = {
    {2, "File not found"},
    // The system's text carries a file name, which the standard streams do not
    // have; rather than print an unfilled placeholder, the name part is left out.
    {3, "Invalid file name"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {100, "Read beyond end of file"},
    {101, "Disk full"},
    {kInvalidNumericInput, "Invalid numeric input"},
};

// The message an EInOutError with this status code carries.
std::string IoErrorMessage(int32_t code);
// The same, written into `text` without taking memory (for the last resort).
struct IoMessageText {
  char bytes[32];
};
std::string_view IoErrorMessage(int32_t code, IoMessageText& text);

// Raises the EInOutError for the pending code, which it takes, with the code's
// message, at `raiseAddress` (while no error object can be made, the error
// layer's NumberedEnding with the code).
[[noreturn]] void RaisePendingIoStatusAt(const void* raiseAddress);
// The same, raised at the point the caller's CheckIo would have returned to.
[[noreturn]] void RaisePendingIoStatus();

// Raises an EInOutError for a pending code, which it takes; returns otherwise.
inline void CheckIo() {
  if (IoStatus != 0) RaisePendingIoStatus();
}

}  // namespace vetsi
