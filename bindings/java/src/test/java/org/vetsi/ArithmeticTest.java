package org.vetsi;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.function.BinaryOperator;
import org.junit.jupiter.api.Test;

/** Extended's operations, each on values whose exact results are worked out by hand. */
class ArithmeticTest {
  static Extended x(String hex) {
    return Vectors.extended(hex);
  }

  static final String ONE = "3FFF:8000000000000000";
  static final String TWO = "4000:8000000000000000";
  static final String THREE = "4000:C000000000000000";
  static final String TEN = "4002:A000000000000000";
  static final String PLUS_ZERO = "0000:0000000000000000";
  static final String MINUS_ZERO = "8000:0000000000000000";

  @Test
  void operations() {
    Object[][] table = {
      // a, op, b, result
      {ONE, "+", ONE, TWO},
      {ONE, "-", ONE, PLUS_ZERO},
      {THREE, "-", ONE, TWO},
      {ONE, "/", THREE, "3FFD:AAAAAAAAAAAAAAAB"},  // 1/3, rounded up
      {TWO, "/", THREE, "3FFE:AAAAAAAAAAAAAAAB"},
      {THREE, "*", THREE, "4002:9000000000000000"},
      // 0.1 as a double, times 10: exact in 64 bits, 1 + 2^-54.
      {"3FFB:CCCCCCCCCCCCD000", "*", TEN, "3FFF:8000000000000200"},
      // 1 + 2^-64: halfway, ties to even keeps 1; 1 + 3 * 2^-64 rounds up to the even 1 + 2^-62.
      {ONE, "+", "3FBF:8000000000000000", ONE},
      {ONE, "+", "3FC0:C000000000000000", "3FFF:8000000000000002"},
      {MINUS_ZERO, "+", MINUS_ZERO, MINUS_ZERO},
    };
    for (Object[] row : table) {
      Extended a = x((String) row[0]);
      Extended b = x((String) row[2]);
      BinaryOperator<Extended> op;
      switch ((String) row[1]) {
        case "+":
          op = Extended::add;
          break;
        case "-":
          op = Extended::subtract;
          break;
        case "*":
          op = Extended::multiply;
          break;
        default:
          op = Extended::divide;
      }
      assertEquals(row[3], Vectors.hex(op.apply(a, b)), row[0] + " " + row[1] + " " + row[2]);
    }
  }

  @Test
  void roundingToIntegers() {
    String[][] table = {
      {"4000:A000000000000000", TWO},                    // 2.5 -> 2
      {"4000:E000000000000000", "4001:8000000000000000"}, // 3.5 -> 4
      {"BFFE:8000000000000000", MINUS_ZERO},             // -0.5 -> -0
      {"3FFE:C000000000000000", ONE},                    // 0.75 -> 1
    };
    for (String[] row : table) {
      assertEquals(row[1], Vectors.hex(x(row[0]).roundToInteger()), row[0]);
    }
  }

  @Test
  void conversions() {
    assertEquals("3FFF:C000000000000000", Vectors.hex(Extended.fromDouble(1.5)));
    assertEquals("3BCD:8000000000000000", Vectors.hex(Extended.fromDouble(Double.MIN_VALUE)));
    assertEquals(MINUS_ZERO, Vectors.hex(Extended.fromDouble(-0.0)));
    assertEquals(
        "7FFF:8000000000000000", Vectors.hex(Extended.fromDouble(Double.POSITIVE_INFINITY)));
    // 1/3 to a double: the 11 bits dropped are below half.
    assertEquals("3FD5555555555555", Vectors.hex(x("3FFD:AAAAAAAAAAAAAAAB").toDouble()));
    // 1 + 2^-53 is a tie between 1 and 1 + 2^-52: to even, 1.
    assertEquals("3FF0000000000000", Vectors.hex(x("3FFF:8000000000000400").toDouble()));
    assertEquals("3FF0000000000002", Vectors.hex(x("3FFF:8000000000000C00").toDouble()));
    String[][] longs = {
      {"0", PLUS_ZERO},
      {"3", "4000:C000000000000000"},
      {"-1", "BFFF:8000000000000000"},
      {"9223372036854775807", "403D:FFFFFFFFFFFFFFFE"},   // 2^63 - 1, exact
      {"-9223372036854775808", "C03E:8000000000000000"},  // -2^63
    };
    for (String[] row : longs) {
      assertEquals(row[1], Vectors.hex(Extended.fromLong(Long.parseLong(row[0]))), row[0]);
    }
    assertEquals(0x1234, Extended.fromBits(0x1234, 5).signExponent());
    assertEquals(-1L, Extended.fromBits(0xFFFF, -1L).significand());
  }

  @Test
  void negation() {
    assertEquals(MINUS_ZERO, Vectors.hex(x(PLUS_ZERO).negate()));
    assertEquals("BFFF:8000000000000000", Vectors.hex(x(ONE).negate()));
    // A NaN and an unsupported encoding keep their bits but the sign.
    assertEquals("FFFF:C000000000000001", Vectors.hex(x("7FFF:C000000000000001").negate()));
    assertEquals("3FFF:4000000000000000", Vectors.hex(x("BFFF:4000000000000000").negate()));
  }

  @Test
  void comparisonsAndEquality() {
    assertTrue(x(ONE).compareTo(x(TWO)) < 0);
    assertTrue(x(TWO).compareTo(x(ONE)) > 0);
    assertEquals(0, x(PLUS_ZERO).compareTo(x(MINUS_ZERO)));
    assertTrue(x("FFFF:8000000000000000").compareTo(x("BFFF:8000000000000000")) < 0);
    // Equal values, different bits: equal, with the same hash.
    String[][] equal = {
      {PLUS_ZERO, MINUS_ZERO},
      // A pseudo-denormal stands for the normal number of the same significand.
      {"0000:8000000000000001", "0001:8000000000000001"},
      {"8000:C000000000000000", "8001:C000000000000000"},
    };
    for (String[] pair : equal) {
      assertEquals(x(pair[0]), x(pair[1]));
      assertEquals(x(pair[0]).hashCode(), x(pair[1]).hashCode());
      assertEquals(0, x(pair[0]).compareTo(x(pair[1])));
    }
    // Where the comparison cannot order, the bits decide, and nothing is thrown.
    Extended nan = x("7FFF:C000000000000000");
    assertEquals(nan, x("7FFF:C000000000000000"));
    assertEquals(nan.hashCode(), x("7FFF:C000000000000000").hashCode());
    assertNotEquals(nan, x("7FFF:C000000000000001"));
    assertNotEquals(nan, x(ONE));
    assertNotEquals(x(ONE), nan);
    assertEquals(x("3FFF:4000000000000000"), x("3FFF:4000000000000000"));
    assertNotEquals(x("3FFF:4000000000000000"), x("3FFE:8000000000000000"));
    assertNotEquals(x(ONE), x(TWO));
    assertNotEquals(x(ONE), "1");
  }

  @Test
  void text() {
    assertEquals(" 1.0E+0000", x(ONE).toString());
    assertEquals("   3.000", RealText.format(x(THREE), 8, 3));
    assertEquals("+Inf", RealText.format(x("7FFF:8000000000000000"), 0, 2));
    assertEquals("Nan", RealText.format(x("7FFF:C000000000000000"), 0, -1));
  }
}
