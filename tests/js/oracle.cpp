// The native library's answers for the JavaScript package's tests, which
// compare the WebAssembly build with them byte for byte. One request a line
// on standard input, one answer a line on standard output:
//   P text        -> double <TAB> extended: the double of ParseRealTextToDouble
//                    (16 hex digits) and the Extended of ParseRealText
//                    (SSSS:MMMMMMMMMMMMMMMM), each "rejected N" (N the
//                    position) or "overflow" where the reading gives that
//   F w d double  -> FormatReal(w, d, the double of those 16 hex digits), or
//                    the error's kind name
//   X w d ext     -> to_chars(w, d, that Extended), which the package writes
//                    through (the C interface's vetsi_to_chars_extended):
//                    the text, or EInvalidOp for an encoding it refuses
//   A op a b      -> a op b (op one of + - * / for two Extended, r rounds a,
//                    c compares a with b, s stores a into a double): the
//                    result, or the error's kind name
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "vetsi/realtext.h"

namespace {

using vetsi::Extended;

std::string Hex(Extended x) {
  char text[24];
  std::snprintf(text, sizeof text, "%04X:%016" PRIX64, x.SignExponent(), x.Significand());
  return text;
}
std::string Hex(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  char text[20];
  std::snprintf(text, sizeof text, "%016" PRIX64, bits);
  return text;
}
Extended ExtendedOf(const std::string& hex) {
  return Extended::FromBits(static_cast<uint16_t>(std::stoul(hex.substr(0, 4), nullptr, 16)),
                            std::stoull(hex.substr(5), nullptr, 16));
}
double DoubleOf(const std::string& hex) {
  const uint64_t bits = std::stoull(hex, nullptr, 16);
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The reading's answer, or the error's kind name.
template <class Read>
std::string Answer(Read read) {
  try {
    return read();
  } catch (const vetsi::Exception& e) {
    return e.KindName() == "EOverflow" ? "overflow" : std::string(e.KindName());
  }
}
template <class Parsed>
std::string Outcome(const Parsed& parsed) {
  return parsed.position != 0 ? "rejected " + std::to_string(parsed.position) : Hex(parsed.value);
}

std::string Arithmetic(char op, Extended a, Extended b) {
  switch (op) {
    case '+':
      return Hex(a + b);
    case '-':
      return Hex(a - b);
    case '*':
      return Hex(a * b);
    case '/':
      return Hex(a / b);
    case 'r':
      return Hex(a.RoundToInteger());
    case 's':
      return Hex(a.ToDouble());
    default:
      return std::to_string(a < b ? -1 : (a == b ? 0 : 1));
  }
}

}  // namespace

int main() {
  for (std::string line; std::getline(std::cin, line);) {
    const std::string request = line.size() > 2 ? line.substr(2) : "";
    std::istringstream fields(request);
    std::string answer;
    switch (line.empty() ? ' ' : line[0]) {
      case 'P':
        answer = Answer([&] { return Outcome(vetsi::ParseRealTextToDouble(request)); }) + "\t" +
                 Answer([&] { return Outcome(vetsi::ParseRealText(request)); });
        break;
      case 'F':
      case 'X': {
        int32_t width = 0, decimals = 0;
        std::string value;
        fields >> width >> decimals >> value;
        if (line[0] == 'F') {
          answer = Answer([&] { return vetsi::FormatReal(width, decimals, DoubleOf(value)); });
          break;
        }
        char field[512];
        const std::to_chars_result written =
            vetsi::to_chars(field, field + sizeof field, ExtendedOf(value), width, decimals);
        answer = written.ec == std::errc() ? std::string(field, written.ptr) : "EInvalidOp";
        break;
      }
      case 'A': {
        std::string op, a, b = "0000:0000000000000000";
        fields >> op >> a >> b;
        answer = Answer([&] { return Arithmetic(op[0], ExtendedOf(a), ExtendedOf(b)); });
        break;
      }
      default:
        std::cerr << "unknown request: " << line << "\n";
        return 2;
    }
    std::cout << answer << "\n";
  }
}
