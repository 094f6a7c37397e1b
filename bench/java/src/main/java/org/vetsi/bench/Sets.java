package org.vetsi.bench;

import java.math.BigDecimal;
import java.math.MathContext;
import java.math.RoundingMode;

/**
 * The published speed sets of bench/bench_realtext.cpp (sets 3 to 5), made again in Java: 20,000
 * values each from std::mt19937_64 seeded with 99, drawn in the same order, and their texts as
 * printf writes them ("%.2f" for the short decimals, "%.17g" otherwise).
 */
final class Sets {
  static final String[] KINDS = {"short", "17 digits", "full range"};

  final double[] values;
  final String[] texts;

  private Sets(double[] values, String[] texts) {
    this.values = values;
    this.texts = texts;
  }

  /** std::mt19937_64. */
  static final class Mt19937x64 {
    private final long[] state = new long[312];
    private int index = 312;

    Mt19937x64(long seed) {
      state[0] = seed;
      for (int i = 1; i < 312; ++i) {
        state[i] = 6364136223846793005L * (state[i - 1] ^ (state[i - 1] >>> 62)) + i;
      }
    }

    long next() {
      if (index == 312) {
        for (int i = 0; i < 312; ++i) {
          long y = (state[i] & 0xFFFFFFFF80000000L) | (state[(i + 1) % 312] & 0x7FFFFFFFL);
          state[i] = state[(i + 156) % 312] ^ (y >>> 1) ^ ((y & 1) != 0 ? 0xB5026F5AA96619E9L : 0);
        }
        index = 0;
      }
      long x = state[index++];
      x ^= (x >>> 29) & 0x5555555555555555L;
      x ^= (x << 17) & 0x71D67FFFEDA60000L;
      x ^= (x << 37) & 0xFFF7EEE000000000L;
      return x ^ (x >>> 43);
    }
  }

  /** printf's "%.17g" of a finite value: the exact value rounded to 17 digits, ties to even. */
  static String g17(double x) {
    if (x == 0) {
      return (1 / x < 0) ? "-0" : "0";
    }
    BigDecimal d = new BigDecimal(x).round(new MathContext(17, RoundingMode.HALF_EVEN));
    int exponent = d.precision() - d.scale() - 1;
    if (exponent < -4 || exponent >= 17) {
      String digits = d.unscaledValue().abs().toString().replaceAll("0+$", "");
      String mantissa = digits.length() > 1 ? digits.charAt(0) + "." + digits.substring(1) : digits;
      return (d.signum() < 0 ? "-" : "") + mantissa + "e" + (exponent < 0 ? "-" : "+")
          + String.format("%02d", Math.abs(exponent));
    }
    return d.stripTrailingZeros().toPlainString();
  }

  static Sets of(String kind) {
    final int count = 20000;
    Mt19937x64 draw = new Mt19937x64(99);
    double[] values = new double[count];
    String[] texts = new String[count];
    for (int n = 0; n < count; ) {
      double v;
      switch (kind) {
        case "short":
          v = Long.remainderUnsigned(draw.next(), 10000000L) / 100.0;
          break;
        case "17 digits":
          double fraction = (draw.next() >>> 11) * 0x1.0p-53;
          v = fraction * Math.pow(10, (int) Long.remainderUnsigned(draw.next(), 8));
          break;
        default:
          v = Double.longBitsToDouble(draw.next());
      }
      if (Double.isFinite(v)) {
        values[n] = v;
        texts[n] = kind.equals("short")
            ? new BigDecimal(v).setScale(2, RoundingMode.HALF_EVEN).toPlainString()
            : g17(v);
        ++n;
      }
    }
    return new Sets(values, texts);
  }
}
