/*
 * Turns the thread's pending I/O status into an error message and raises it. Codes in IoErrorTable
 * keep their own text; any other code fills the EInOutError template in a fixed 32-byte buffer, so
 * no memory is taken, and the string overload copies that result.
 */
#include "console/io_status.h"

#include <charconv>

#include "compiler.h"
#include "error_layer/error_layer.h"
#include "errors/error_kinds.h"

namespace vetsi {

constinit thread_local int32_t IoStatus = 0;

std::string_view IoErrorMessage(int32_t code, IoMessageText& text) {
  for (const TErrorRec& row : IoErrorTable) {
    if (row.Code == code) return row.MessageText;
  }
  // The kind's own message is the template for every other code.
  const std::string_view pattern = KindInfo(ErrorKind::EInOutError).message;
  // For code 42, the text before "%d" is copied, then the digits, then the rest, giving "I/O error
  // 42".
  const size_t placeholder = pattern.find("%d");
  char* const limit = text.bytes + sizeof text.bytes;
  char* end = text.bytes + pattern.copy(text.bytes, placeholder);
  end = std::to_chars(end, limit, code).ptr;
  end += pattern.substr(placeholder + 2).copy(end, static_cast<size_t>(limit - end));
  return {text.bytes, static_cast<size_t>(end - text.bytes)};
}

std::string IoErrorMessage(int32_t code) {
  IoMessageText text;
  return std::string(IoErrorMessage(code, text));
}

void RaisePendingIoStatusAt(const void* raiseAddress) {
  // Taking the code clears it first, so a later CheckIo does not raise the same code again.
  const int32_t code = TakeIoStatus();
  RaiseIoError(code, IoErrorMessage(code), raiseAddress);
}

void RaisePendingIoStatus() { RaisePendingIoStatusAt(VETSI_RETURN_ADDRESS()); }

}  // namespace vetsi
