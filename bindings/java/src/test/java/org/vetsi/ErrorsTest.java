package org.vetsi;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Every error: its class, its message (the library's), its position and its index. */
class ErrorsTest {
  static final String INVALID_INPUT = "Invalid numeric input";
  static final String OVERFLOW = "Floating point overflow";
  static final String ZERO_DIVIDE = "Floating point division by zero";
  static final String INVALID_OPERATION = "Invalid floating point operation";

  static final Extended ONE = Extended.fromBits(0x3FFF, 0x8000000000000000L);
  static final Extended ZERO = Extended.fromBits(0, 0);
  static final Extended INFINITY = Extended.fromBits(0x7FFF, 0x8000000000000000L);
  static final Extended QUIET_NAN = Extended.fromBits(0x7FFF, 0xC000000000000000L);
  static final Extended LARGEST = Extended.fromBits(0x7FFE, 0xFFFFFFFFFFFFFFFFL);
  // An unnormal: an exponent that is neither 0 nor all ones, with the integer bit clear.
  static final Extended UNNORMAL = Extended.fromBits(0x3FFF, 0x4000000000000000L);

  /** Texts that are no number: where each breaks (1-based, UTF-16 units). */
  static Stream<Arguments> rejected() {
    return Stream.of(
        Arguments.of("", 1),
        Arguments.of("12x", 3),
        Arguments.of("+", 2),
        Arguments.of("1 ", 2),
        Arguments.of("1\t", 2),
        Arguments.of("12 34", 3),
        Arguments.of("1,5", 2),
        Arguments.of("1\u00e92", 2),
        Arguments.of("\u0661", 1),                 // a digit of another script
        Arguments.of("\ud83d\ude00", 1),           // two units beyond U+FFFF
        Arguments.of("7\ud83d\ude00", 2),
        Arguments.of("3\u00a0", 2),                // a no-break space
        Arguments.of("1\u00005", 2));
  }

  @ParameterizedTest
  @MethodSource("rejected")
  void rejectedTexts(String text, int position) {
    for (Executable call :
        List.<Executable>of(
            () -> RealText.parse(text),
            () -> RealText.parseFloat(text),
            () -> RealText.parseExtended(text),
            () -> RealText.parse(new StringBuilder(text)))) {
      InvalidNumericInputException e = assertThrows(InvalidNumericInputException.class, call);
      assertEquals(INVALID_INPUT, e.getMessage());
      assertEquals(position, e.getPosition(), text);
      assertEquals(-1, e.getIndex());
    }
    // The same text as the third of a list, and as the third number of one text.
    InvalidNumericInputException inList =
        assertThrows(
            InvalidNumericInputException.class,
            () -> RealText.parseMany(List.of("1", "2\r\n", text + "\n", "4")));
    assertEquals(2, inList.getIndex());
    assertEquals(position, inList.getPosition());
    if (!text.isEmpty() && text.chars().noneMatch(c -> c <= ' ')) {
      InvalidNumericInputException inText =
          assertThrows(
              InvalidNumericInputException.class,
              () -> RealText.parseMany("\t1  2\r\n " + text + " 4"));
      assertEquals(2, inText.getIndex());
      assertEquals(8 + position, inText.getPosition());
    }
  }

  @Test
  void oneLineEndOnlyEndsAListItem() {
    InvalidNumericInputException e =
        assertThrows(
            InvalidNumericInputException.class, () -> RealText.parseMany(List.of("5", "1\n\n")));
    assertEquals(1, e.getIndex());
    assertEquals(2, e.getPosition());
    e = assertThrows(
        InvalidNumericInputException.class, () -> RealText.parseMany(List.of("1\n\r")));
    assertEquals(0, e.getIndex());
    assertEquals(2, e.getPosition());
  }

  @Test
  void overflows() {
    // Beyond a double, within the extended range.
    assertEquals(OVERFLOW, assertThrows(OverflowException.class, () -> RealText.parse("1e400"))
        .getMessage());
    assertEquals(0x452F, RealText.parseExtended("1e400").signExponent());
    // Beyond a float, within a double.
    assertThrows(OverflowException.class, () -> RealText.parseFloat("1e39"));
    assertEquals(1e38f, RealText.parseFloat("1e38"));
    // Beyond the extended range.
    for (Executable call :
        List.<Executable>of(
            () -> RealText.parse("-1e5000"),
            () -> RealText.parseFloat("1e5000"),
            () -> RealText.parseExtended("1e5000"),
            () -> LARGEST.add(LARGEST),
            () -> LARGEST.multiply(LARGEST),
            () -> LARGEST.divide(Extended.fromDouble(0.5)),
            () -> LARGEST.toDouble())) {
      OverflowException e = assertThrows(OverflowException.class, call);
      assertEquals(OVERFLOW, e.getMessage());
      assertEquals(-1, e.getIndex());
    }
    OverflowException inList =
        assertThrows(OverflowException.class, () -> RealText.parseMany(List.of("1", "2e308")));
    assertEquals(1, inList.getIndex());
    OverflowException inText =
        assertThrows(OverflowException.class, () -> RealText.parseMany("1 2 3 1e999 x"));
    assertEquals(3, inText.getIndex());
  }

  @Test
  void arithmeticFaults() {
    Object[][] cases = {
      {(Executable) () -> ONE.divide(ZERO), ZeroDivideException.class, ZERO_DIVIDE},
      {(Executable) () -> ZERO.divide(ZERO), InvalidOperationException.class, INVALID_OPERATION},
      {(Executable) () -> INFINITY.subtract(INFINITY), InvalidOperationException.class,
          INVALID_OPERATION},
      {(Executable) () -> INFINITY.multiply(ZERO), InvalidOperationException.class,
          INVALID_OPERATION},
      {(Executable) () -> UNNORMAL.add(ONE), InvalidOperationException.class, INVALID_OPERATION},
      {(Executable) () -> UNNORMAL.roundToInteger(), InvalidOperationException.class,
          INVALID_OPERATION},
      {(Executable) () -> UNNORMAL.toDouble(), InvalidOperationException.class,
          INVALID_OPERATION},
      {(Executable) () -> RealText.format(UNNORMAL, 8, 3), InvalidOperationException.class,
          INVALID_OPERATION},
      {(Executable) () -> QUIET_NAN.compareTo(ONE), InvalidOperationException.class,
          INVALID_OPERATION},
      {(Executable) () -> ONE.compareTo(QUIET_NAN), InvalidOperationException.class,
          INVALID_OPERATION},
    };
    for (Object[] c : cases) {
      @SuppressWarnings("unchecked")
      Class<? extends Throwable> kind = (Class<? extends Throwable>) c[1];
      Throwable e = assertThrows(kind, (Executable) c[0]);
      assertTrue(e instanceof ArithmeticException);
      assertEquals(c[2], e.getMessage());
    }
  }

  @Test
  void nullArguments() {
    for (Executable call :
        List.<Executable>of(
            () -> RealText.parse(null),
            () -> RealText.parseFloat(null),
            () -> RealText.parseExtended(null),
            () -> RealText.parseMany((CharSequence) null),
            () -> RealText.parseMany((Iterable<CharSequence>) null),
            () -> RealText.parseMany(Arrays.asList("1", null)),
            () -> RealText.format(null, 8, 3),
            () -> RealText.formatMany(null, 8, 3),
            () -> ONE.add(null),
            () -> ONE.subtract(null),
            () -> ONE.multiply(null),
            () -> ONE.divide(null),
            () -> ONE.compareTo(null))) {
      assertThrows(NullPointerException.class, call);
    }
  }

  @Test
  void badEncodingWord() {
    assertThrows(IllegalArgumentException.class, () -> Extended.fromBits(0x10000, 0));
    assertThrows(IllegalArgumentException.class, () -> Extended.fromBits(-1, 0));
  }

  /** Each status of the C interface, the exception it gives and the library's message. */
  @Test
  void everyStatus() {
    Object[][] table = {
      {Status.INVALID_ARGUMENT, InvalidNumericInputException.class, INVALID_INPUT},
      {Status.RESULT_OUT_OF_RANGE, OverflowException.class, OVERFLOW},
      {Status.INVALID_OPERATION, InvalidOperationException.class, INVALID_OPERATION},
      {Status.ZERO_DIVIDE, ZeroDivideException.class, ZERO_DIVIDE},
      {Status.OVERFLOW, OverflowException.class, OVERFLOW},
      {Status.OUT_OF_MEMORY, OutOfMemoryError.class, "Out of memory"},
      {Status.TEXT_TOO_LONG, IllegalArgumentException.class, null},
    };
    for (Object[] row : table) {
      Throwable e = Status.exception((Integer) row[0], 7, 3);
      assertEquals(row[1], e.getClass(), "status " + row[0]);
      if (row[2] != null) {
        assertEquals(row[2], e.getMessage());
      } else {
        // Its text is the library's own; no other status has it.
        assertTrue(!e.getMessage().isEmpty());
        for (int other = 1; other < (Integer) row[0]; ++other) {
          assertNotEquals(Status.message(other), e.getMessage());
        }
      }
    }
    InvalidNumericInputException e =
        (InvalidNumericInputException) Status.exception(Status.INVALID_ARGUMENT, 7, 3);
    assertEquals(7, e.getPosition());
    assertEquals(3, e.getIndex());
    assertTrue(e instanceof NumberFormatException);
  }

  @Test
  void platformWithoutLibrary() {
    assertEquals("linux-x86_64", NativeLoader.platform("Linux", "amd64"));
    assertEquals("macos-aarch64", NativeLoader.platform("Mac OS X", "aarch64"));
    assertEquals("windows-x86_64", NativeLoader.platform("Windows 11", "amd64"));
    UnsatisfiedLinkError e =
        assertThrows(UnsatisfiedLinkError.class, () -> NativeLoader.load("plan9-mips"));
    assertTrue(e.getMessage().contains("plan9-mips"), e.getMessage());
  }
}
