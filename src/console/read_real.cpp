#include "console/read_real.h"

#include <cstdint>
#include <string_view>

#include "console/io_status.h"
#include "platform/codepage.h"

namespace vetsi {

Extended ReadReal(TConsoleStream& stream) {
  constexpr int kEnd = TConsoleStream::kEndOfInput;
  int byte;
  do {
    byte = stream.TakeByte();
  } while (byte != kEnd && byte <= ' ');
  if (byte == kEnd) return Extended();

  uint8_t token[RealTokenMax];
  size_t length = 0;
  token[length++] = static_cast<uint8_t>(byte);
  while (length < RealTokenMax) {
    byte = stream.TakeByte();
    if (byte == kEnd) break;
    if (byte <= ' ') {
      // The blank stays for the caller: a line end after the number still ends
      // the number's line.
      stream.StepBack();
      break;
    }
    token[length++] = static_cast<uint8_t>(byte);
  }

  // Decoding never yields more units than bytes.
  char16_t text[RealTokenMax];
  const size_t units = platform::DecodeAnsi(token, length, text);
  const ParsedReal parsed = ParseRealText(std::u16string_view(text, units));
  if (parsed.position != 0) SetIoStatus(kInvalidNumericInput);
  return parsed.value;
}

}  // namespace vetsi
