// The system's ANSI and OEM code pages, with its own conversions, without
// flags: a character a code page lacks becomes its default character.
#include "platform/codepage.h"

#include <windows.h>

#include <climits>

namespace vetsi::platform {
namespace {

// Read once, when the program is loaded: every text of a run uses the same.
const UINT ansiCodePage = GetACP();
const UINT oemCodePage = GetOEMCP();

// The texts here are far below the system's limit of INT_MAX units.
int Count(size_t count) { return count < INT_MAX ? static_cast<int>(count) : INT_MAX; }

size_t Encode(UINT codePage, std::u16string_view text, char* out) {
  if (text.empty()) return 0;
  const int bytes =
      WideCharToMultiByte(codePage, 0, reinterpret_cast<LPCWCH>(text.data()), Count(text.size()),
                          out, Count(text.size() * kMaxBytesPerUnit), nullptr, nullptr);
  return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

}  // namespace

std::string EncodeAnsi(std::u16string_view text) {
  std::string out(text.size() * kMaxBytesPerUnit, '\0');
  out.resize(Encode(ansiCodePage, text, out.data()));
  return out;
}

size_t EncodeAnsi(std::u16string_view text, char* out) { return Encode(ansiCodePage, text, out); }

size_t EncodeOem(std::u16string_view text, char* out) { return Encode(oemCodePage, text, out); }

size_t DecodeAnsi(const uint8_t* bytes, size_t count, char16_t* out) {
  if (count == 0) return 0;
  const int units = MultiByteToWideChar(ansiCodePage, 0, reinterpret_cast<LPCCH>(bytes),
                                        Count(count), reinterpret_cast<LPWSTR>(out), Count(count));
  return units > 0 ? static_cast<size_t>(units) : 0;
}

}  // namespace vetsi::platform
