// Reads a number and writes it back through the installed library; exits 0
// only when both directions give the expected results.
#include <vetsi/realtext.h>

#include <cstdio>

int main() {
  const vetsi::ParsedDouble parsed = vetsi::ParseRealTextToDouble("2e126");
  const std::string text = vetsi::FormatReal(8, 3, 1234.5678);
  bool overflowed = false;
  try {
    vetsi::ParseRealText(u"1e5000");
  } catch (const vetsi::EOverflow&) {
    overflowed = true;
  }
  std::printf("%a %s %d\n", parsed.value, text.c_str(), overflowed);
  // 2e126 is the double above the nearest one: the extended value is a tie.
  return parsed.position == 0 && parsed.value == 0x1.7a2ecc414a04p+419 && text == "1234.568" &&
                 overflowed
             ? 0
             : 1;
}
