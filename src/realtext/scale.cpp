// The power-of-ten scaling that reading and writing share: the public call and
// the operators' form for the values that the steps on unpacked values leave.
#include <cstdint>

#include "scale_steps.h"
#include "vetsi/realtext.h"

namespace vetsi {

namespace steps {

Extended ScaleByOperators(Extended value, int32_t exponent) {
  const bool divide = exponent < 0;
  const uint32_t m = static_cast<uint32_t>(divide ? -exponent : exponent);
  ForEachTableStep(
      m, [&](const Extended& power, uint64_t) { value = divide ? value / power : value * power; });
  return value;
}

}  // namespace steps

Extended ScaleByPowerOfTen(Extended value, int32_t exponent) {
  return steps::Scale(value, exponent);
}

}  // namespace vetsi
