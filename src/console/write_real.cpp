#include "console/write_real.h"

#include <array>

#include "console/io_status.h"

namespace vetsi {

TConsoleStream& WriteReal(TConsoleStream& stream, int32_t width, int32_t decimals, Extended value) {
  char text[FormatRealMaxLength];
  const int length = FormatReal(width, decimals, value, text);
  // The text is at most 255 characters wide; a wider field gets the blanks in
  // front in runs of 64, and gives up on them once the stream has failed.
  if (width > length) {
    static constexpr auto kBlankRun = [] {
      std::array<uint8_t, 64> run{};
      run.fill(' ');
      return run;
    }();
    int32_t blanks = width - length;
    while (blanks > 64) {
      stream.PutBytes(kBlankRun.data(), kBlankRun.size());
      blanks -= 64;
      if (IoStatus != 0) blanks = 0;
    }
    if (blanks > 0) stream.PutBytes(kBlankRun.data(), static_cast<size_t>(blanks));
  }
  stream.PutBytes(reinterpret_cast<const uint8_t*>(text), static_cast<size_t>(length));
  return stream;
}

}  // namespace vetsi
