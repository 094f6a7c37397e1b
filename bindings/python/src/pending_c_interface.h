/* Stand-ins for the C interface's integer conversions and negation until the
   library provides them. */
static vetsi_extended vetsi_extended_from_uint64(uint64_t magnitude) {
  vetsi_extended out;
  int exponent = 16383 + 63;
  if (magnitude == 0) exponent = 0;
  while (magnitude != 0 && (magnitude >> 63) == 0) {
    magnitude <<= 1;
    --exponent;
  }
  out.significand = magnitude;
  out.sign_exponent = (uint16_t)exponent;
  return out;
}
static vetsi_extended vetsi_extended_negate(vetsi_extended a) {
  a.sign_exponent ^= 0x8000;
  return a;
}
static vetsi_extended vetsi_extended_from_int64(int64_t n) {
  vetsi_extended out = vetsi_extended_from_uint64(n < 0 ? 0 - (uint64_t)n : (uint64_t)n);
  return n < 0 ? vetsi_extended_negate(out) : out;
}
