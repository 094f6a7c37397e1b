#include "last_resort_text.h"

#include "error_layer/address_text.h"
#include "platform/codepage.h"

namespace vetsi {
namespace {

constexpr std::string_view kRuntimeErrorTemplate = "Runtime error     at 00000000";
static_assert(kRuntimeErrorTemplate.size() == kRuntimeErrorTextLength);
// Where the number's last digit and the address's first digit stand.
constexpr size_t kNumberEnd = 16;
constexpr size_t kAddressStart = kRuntimeErrorTextLength - kAddressDigits;

// Appends to the text as far as its capacity allows.
class Appender {
 public:
  explicit Appender(LastResortText& text) : text_(text) { text_.length = 0; }

  void Ascii(std::string_view part) {
    for (char c : part) Unit(static_cast<char16_t>(static_cast<unsigned char>(c)));
  }

  // Text in the ANSI code page, decoded; a long part is decoded only as far as
  // the capacity can hold (four bytes make at least one unit). The buffer is
  // static: the last resort may run on a stack that is all but exhausted.
  void Ansi(std::string_view part) {
    static char16_t decoded[4 * kLastResortCapacity];
    const size_t count = part.size() < sizeof decoded / sizeof decoded[0]
                             ? part.size()
                             : sizeof decoded / sizeof decoded[0];
    const size_t units =
        platform::DecodeAnsi(reinterpret_cast<const uint8_t*>(part.data()), count, decoded);
    Wide({decoded, units});
  }

  void Wide(std::u16string_view part) {
    for (char16_t unit : part) Unit(unit);
  }

  void Unit(char16_t unit) {
    if (text_.length < kLastResortCapacity) text_.units[text_.length++] = unit;
  }

 private:
  LastResortText& text_;
};

}  // namespace

void BuildRuntimeErrorText(int32_t number, uintptr_t address,
                           char (&text)[kRuntimeErrorTextLength]) {
  kRuntimeErrorTemplate.copy(text, kRuntimeErrorTextLength);
  // Right to left; a number wider than its three places writes over the text.
  uint32_t rest = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
  size_t at = kNumberEnd;
  do {
    text[at] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && at-- > 0);
  WriteAddressDigits(address, text + kAddressStart);
}

void BuildLastResortText(std::string_view kindName, std::u16string_view moduleName,
                         uintptr_t shownAddress, std::string_view message, LastResortText& text) {
  char address[kAddressDigits];
  WriteAddressDigits(shownAddress, address);
  Appender out(text);
  out.Ascii("Exception ");
  out.Ascii(kindName);
  out.Ascii(" in module ");
  out.Wide(moduleName);
  out.Ascii(" at ");
  out.Ascii(std::string_view(address, kAddressDigits));
  out.Ascii(".\r\n");
  out.Ansi(message);
  if (!message.empty() && message.back() != '.') out.Ascii(".");
  out.Ascii("\r\n");
}

size_t EncodeOem(const LastResortText& text, char (&bytes)[kLastResortBytes]) {
  static_assert(kLastResortBytes >= platform::kMaxBytesPerUnit * kLastResortCapacity);
  return platform::EncodeOem(std::u16string_view(text.units, text.length), bytes);
}

}  // namespace vetsi
