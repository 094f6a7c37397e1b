package org.vetsi;

/**
 * An 80-bit extended value of the x87 format, with the library's arithmetic: each operation
 * rounded once to a 64-bit significand, nearest with ties to even. Immutable.
 *
 * <p>A comparison with a NaN throws {@link InvalidOperationException}, as the library's does:
 * {@link #compareTo} throws there. {@link #equals} and {@link #hashCode} never throw: two values
 * are equal where the comparison says so (so {@code -0} equals {@code +0}), and where it cannot
 * order them (NaNs, the unsupported encodings), where their bits are the same.
 */
public final class Extended implements Comparable<Extended> {
  private final int signExponent;
  private final long significand;

  // Also made by the native calls, which hand over the C interface's two fields.
  private Extended(int signExponent, long significand) {
    this.signExponent = signExponent;
    this.significand = significand;
  }

  /**
   * The value of an encoding; every one of the 2^80 is taken.
   *
   * @param signExponent the word of the sign (bit 15) and the biased exponent (bias 16383),
   *     0 to 0xFFFF
   * @param significand the 64-bit significand with its explicit integer bit (bit 63)
   * @return the value
   * @throws IllegalArgumentException if {@code signExponent} is outside 0 to 0xFFFF
   */
  public static Extended fromBits(int signExponent, long significand) {
    if ((signExponent & ~0xFFFF) != 0) {
      throw new IllegalArgumentException(
          "signExponent " + signExponent + " is outside 0 to 0xFFFF");
    }
    return new Extended(signExponent, significand);
  }

  /**
   * The exact value of a double.
   *
   * @param value any double, NaNs and infinities included
   * @return the same value as an extended one
   */
  public static Extended fromDouble(double value) {
    return Native.fromDouble(value);
  }

  /**
   * The exact value of a long: every one fits the 64-bit significand.
   *
   * @param value any long
   * @return the same value as an extended one
   */
  public static Extended fromLong(long value) {
    return Native.fromLong(value);
  }

  /**
   * The word of the sign and the exponent.
   *
   * @return 0 to 0xFFFF
   */
  public int signExponent() {
    return signExponent;
  }

  /**
   * The significand with its explicit integer bit.
   *
   * @return the 64 bits, as a long
   */
  public long significand() {
    return significand;
  }

  /**
   * The store into a double, as the legacy program stores: rounded to nearest, ties to even.
   *
   * @return the double
   * @throws OverflowException beyond the double's range
   * @throws InvalidOperationException for a signalling NaN or an unsupported encoding
   */
  public double toDouble() {
    return Native.toDouble(signExponent, significand);
  }

  /**
   * {@code this + b}.
   *
   * @param b the other operand
   * @return the sum
   * @throws OverflowException beyond the range
   * @throws InvalidOperationException for infinities of opposite signs, a signalling NaN or an
   *     unsupported encoding
   */
  public Extended add(Extended b) {
    return Native.add(signExponent, significand, b.signExponent, b.significand);
  }

  /**
   * {@code this - b}.
   *
   * @param b the other operand
   * @return the difference
   * @throws OverflowException beyond the range
   * @throws InvalidOperationException for infinities of the same sign, a signalling NaN or an
   *     unsupported encoding
   */
  public Extended subtract(Extended b) {
    return Native.subtract(signExponent, significand, b.signExponent, b.significand);
  }

  /**
   * {@code this * b}.
   *
   * @param b the other operand
   * @return the product
   * @throws OverflowException beyond the range
   * @throws InvalidOperationException for zero times infinity, a signalling NaN or an
   *     unsupported encoding
   */
  public Extended multiply(Extended b) {
    return Native.multiply(signExponent, significand, b.signExponent, b.significand);
  }

  /**
   * {@code this / b}.
   *
   * @param b the divisor
   * @return the quotient
   * @throws ZeroDivideException for a finite nonzero value divided by zero
   * @throws OverflowException beyond the range
   * @throws InvalidOperationException for 0/0, infinity/infinity, a signalling NaN or an
   *     unsupported encoding
   */
  public Extended divide(Extended b) {
    return Native.divide(signExponent, significand, b.signExponent, b.significand);
  }

  /**
   * {@code -this}: the sign flipped, whatever the value.
   *
   * @return the negated value
   */
  public Extended negate() {
    return Native.negate(signExponent, significand);
  }

  /**
   * The nearest integral value, ties to even.
   *
   * @return the rounded value
   * @throws InvalidOperationException for a signalling NaN or an unsupported encoding
   */
  public Extended roundToInteger() {
    return Native.roundToInteger(signExponent, significand);
  }

  /**
   * The library's order: -0 and +0 are equal.
   *
   * @param b the other value
   * @return a negative number, 0 or a positive number as this is below, equal to or above b
   * @throws InvalidOperationException where either is a NaN or an unsupported encoding
   */
  @Override
  public int compareTo(Extended b) {
    int order = Native.order(signExponent, significand, b.signExponent, b.significand);
    if (order > 1) {
      throw Status.raise(order - 1);
    }
    return order;
  }

  /**
   * Whether the comparison finds the two equal; where it cannot order them, whether their bits
   * are the same.
   */
  @Override
  public boolean equals(Object other) {
    if (!(other instanceof Extended)) {
      return false;
    }
    Extended b = (Extended) other;
    if (signExponent == b.signExponent && significand == b.significand) {
      return true;
    }
    return Native.order(signExponent, significand, b.signExponent, b.significand) == 0;
  }

  /**
   * A hash that equal values share: the comparison finds equal the two zeros, and a
   * pseudo-denormal (exponent 0, integer bit set) and the normal number of the same
   * significand (exponent 1); the rest only where their bits are the same.
   */
  @Override
  public int hashCode() {
    int exponent = signExponent & 0x7FFF;
    if (exponent == 0 && significand == 0) {
      return 0;
    }
    if (exponent == 0 && significand < 0) {
      exponent = 1;
    }
    return 31 * Long.hashCode(significand) + (exponent | (signExponent & 0x8000));
  }

  /**
   * The value as {@code RealText.format(this, 0, -1)} writes it.
   *
   * @return such as {@code " 1.00000000000000000E+0000"}
   */
  @Override
  public String toString() {
    return RealText.format(this, 0, -1);
  }
}
