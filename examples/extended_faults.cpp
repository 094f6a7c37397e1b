// Arithmetic on the 80-bit extended value, and the faults it raises where the
// x87 unit would: each is a std::exception, and also a class of its own to
// catch (EZeroDivide, EOverflow, EInvalidOp, all of them EMathError).
#include <vetsi/realtext.h>

#include <cstdio>
#include <exception>
#include <string>

namespace {

// 18 significant digits in scientific notation.
std::string Text(vetsi::Extended x) { return vetsi::FormatReal(26, -1, x); }

}  // namespace

int main() {
  using vetsi::Extended;
  const Extended one = Extended::FromDouble(1), three = Extended::FromDouble(3);
  const Extended third = one / three;
  std::printf("1/3 = %s (bits %04X:%016llX)\n", Text(third).c_str(), third.SignExponent(),
              static_cast<unsigned long long>(third.Significand()));
  std::printf("1/3 * 3 == 1: %s\n", third * three == one ? "yes" : "no");
  std::printf("1/3 as a double: %.17g, as a float: %.9g\n", third.ToDouble(),
              static_cast<double>(third.ToSingle()));

  try {
    (void)(one / Extended());
  } catch (const vetsi::EZeroDivide& e) {
    std::printf("1 / 0: %s: %s\n", std::string(e.KindName()).c_str(), e.what());
  }
  try {
    Extended x = Extended::FromDouble(1e300);
    for (int i = 0; i < 8; ++i) x = x * x;  // 1e600, 1e1200, ... past 1.19e4932
    std::printf("no overflow: %s\n", Text(x).c_str());
  } catch (const vetsi::EMathError& e) {
    std::printf("1e300 squared again and again: %s: %s\n", std::string(e.KindName()).c_str(),
                e.what());
  }
  try {
    (void)(Extended() / Extended());
  } catch (const std::exception& e) {
    std::printf("0 / 0: %s\n", e.what());
  }
  try {
    (void)Extended::FromDouble(1e300).ToSingle();
  } catch (const vetsi::EOverflow& e) {
    std::printf("1e300 as a float: %s\n", e.what());
  }
  return 0;
}
