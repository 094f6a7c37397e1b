// The two texts written when the dialogue cannot report an error itself. Both
// are built in fixed buffers, so that they can be written while memory is
// exhausted or the error layer is already gone. The caller's buffers should be
// static: the last resort may run on a stack that is all but exhausted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vetsi {

// "Runtime error NNN at AAAAAAAA": the number right-aligned in the three
// places after "Runtime error " (a longer number goes on leftwards over the
// blank and the text), the address as 8 hexadecimal digits (its low 32 bits).
inline constexpr size_t kRuntimeErrorTextLength = 29;
void BuildRuntimeErrorText(int32_t number, uintptr_t address,
                           char (&text)[kRuntimeErrorTextLength]);

// "Exception <kind> in module <module> at <address>." CR LF "<message>[.]"
// CR LF, in UTF-16, cut at 1024 units. The "." follows a message that does not
// end with one; an empty message stays empty.
inline constexpr size_t kLastResortCapacity = 1024;
struct LastResortText {
  char16_t units[kLastResortCapacity];
  size_t length = 0;
};
// `message` is text in the ANSI code page.
void BuildLastResortText(std::string_view kindName, std::u16string_view moduleName,
                         uintptr_t shownAddress, std::string_view message, LastResortText& text);

// The text in the OEM code page into `bytes`, which holds three bytes for every
// unit; returns the byte count. A character the code page lacks becomes its
// default character.
inline constexpr size_t kLastResortBytes = 3 * kLastResortCapacity;
size_t EncodeOem(const LastResortText& text, char (&bytes)[kLastResortBytes]);

}  // namespace vetsi
