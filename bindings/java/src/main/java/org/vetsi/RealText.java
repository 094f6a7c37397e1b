package org.vetsi;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collection;
import java.util.List;
import java.util.Objects;
import java.util.RandomAccess;

/**
 * Real numbers read and written as the legacy program reads and writes them: the text read into
 * an 80-bit extended value with the program's step-by-step arithmetic, then stored into a double
 * (or a float) with one more rounding; values written as its FormatReal writes them. The same
 * bits and the same text as vetsi's C++ library, whose C interface does the work.
 *
 * <p>Every call is thread-safe. A {@code null} argument throws {@link NullPointerException}.
 *
 * <pre>{@code
 * double value = RealText.parse("2e126");
 * String field = RealText.format(value, 8, 3);
 * }</pre>
 */
public final class RealText {
  // formatMany writes its texts into one buffer of this many bytes at most at a time.
  private static final int FORMAT_CHUNK = 1 << 16;
  // The longest text the writing gives.
  private static final int FORMAT_MAX_LENGTH = 255;

  private RealText() {}

  /**
   * The whole text as one number, as ParseRealTextToDouble reads it.
   *
   * @param text the text: spaces before the number, and nothing after it
   * @return the double
   * @throws InvalidNumericInputException if the text is no number, with the position where it
   *     breaks
   * @throws OverflowException beyond the range of a double
   * @throws IllegalArgumentException if the text is too long for its positions to count in an
   *     int
   */
  public static double parse(CharSequence text) {
    String s = text.toString();
    return Native.parse(s, s.length());
  }

  /**
   * The whole text as one number, stored into a float.
   *
   * @param text the text
   * @return the float
   * @throws InvalidNumericInputException if the text is no number
   * @throws OverflowException beyond the range of a float
   * @throws IllegalArgumentException if the text is too long for its positions to count in an
   *     int
   */
  public static float parseFloat(CharSequence text) {
    String s = text.toString();
    return Native.parseFloat(s, s.length());
  }

  /**
   * The whole text as one number, as ParseRealText reads it: the extended value itself.
   *
   * @param text the text
   * @return the extended value
   * @throws InvalidNumericInputException if the text is no number
   * @throws OverflowException beyond the extended range
   * @throws IllegalArgumentException if the text is too long for its positions to count in an
   *     int
   */
  public static Extended parseExtended(CharSequence text) {
    String s = text.toString();
    return Native.parseExtended(s, s.length());
  }

  /**
   * Every number of one text, which runs of blanks (spaces, tabs, line ends, any character up
   * to U+0020) separate, each read as {@link #parse} reads a whole text.
   *
   * @param text the text
   * @return the numbers in order; none for a text of blanks only
   * @throws InvalidNumericInputException for the first that is no number: {@code getIndex()} is
   *     its ordinal from 0, {@code getPosition()} the position within the whole text
   * @throws OverflowException for the first beyond the range, with its ordinal
   */
  public static double[] parseMany(CharSequence text) {
    String s = text.toString();
    double[] values = new double[(s.length() + 1) / 2];
    int count = Native.parseSplit(s, s.length(), values);
    return count == values.length ? values : Arrays.copyOf(values, count);
  }

  /**
   * Each text as {@link #parse} reads it, but that one line end at its end ({@code "\n"} or
   * {@code "\r\n"}) is not part of it, in one call.
   *
   * @param texts the texts, none of them null
   * @return their values, in order
   * @throws InvalidNumericInputException for the first that is no number, with its index from
   *     0 and the position within it
   * @throws OverflowException for the first beyond the range, with its index
   */
  public static double[] parseMany(Iterable<? extends CharSequence> texts) {
    // A list that reaches its items by index is read as it is; anything else is first
    // gathered into one, so that it is iterated once.
    List<? extends CharSequence> items;
    if (texts instanceof List && texts instanceof RandomAccess) {
      items = (List<? extends CharSequence>) texts;
    } else if (texts instanceof Collection) {
      items = new ArrayList<>((Collection<? extends CharSequence>) texts);
    } else {
      List<CharSequence> gathered = new ArrayList<>();
      texts.forEach(gathered::add);
      items = gathered;
    }
    int count = items.size();
    long[] offsets = new long[count + 1];
    long total = 0;
    for (int i = 0; i < count; ++i) {
      CharSequence item = Objects.requireNonNull(items.get(i), "texts holds a null");
      offsets[i] = total;
      total += item.length();
    }
    offsets[count] = total;
    if (total > Integer.MAX_VALUE - 8) {
      throw new OutOfMemoryError("the texts hold more characters than an array can");
    }
    char[] data = new char[(int) total];
    for (int i = 0; i < count; ++i) {
      CharSequence item = items.get(i);
      int start = (int) offsets[i];
      if (item instanceof String) {
        ((String) item).getChars(0, item.length(), data, start);
      } else {
        for (int j = 0; j < item.length(); ++j) {
          data[start + j] = item.charAt(j);
        }
      }
    }
    double[] values = new double[count];
    Native.parseMany(data, offsets, count, values);
    return values;
  }

  /**
   * The value as FormatReal writes it, right-aligned in a field.
   *
   * @param value the value, widened exactly
   * @param width the field's width (at most 255 is used); a longer text is never cut
   * @param decimals the digits after the point in fixed notation; below 0, scientific notation
   * @return the text
   */
  public static String format(double value, int width, int decimals) {
    return Native.format(value, width, decimals);
  }

  /**
   * The value in scientific notation with the most digits: {@code format(value, 0, -1)}.
   *
   * @param value the value
   * @return such as {@code " 2.00000000000000000E+0126"}
   */
  public static String format(double value) {
    return Native.format(value, 0, -1);
  }

  /**
   * An extended value as FormatReal writes it.
   *
   * @param value the value
   * @param width the field's width (at most 255 is used)
   * @param decimals the digits after the point; below 0, scientific notation
   * @return the text
   * @throws InvalidOperationException for an unsupported encoding (an unnormal, a pseudo-zero,
   *     a pseudo-infinity or a pseudo-NaN), which FormatReal refuses
   */
  public static String format(Extended value, int width, int decimals) {
    return Native.formatExtended(value.signExponent(), value.significand(), width, decimals);
  }

  /**
   * Each value as {@link #format(double, int, int)} writes it, in one call.
   *
   * @param values the values
   * @param width the fields' width
   * @param decimals the digits after the point; below 0, scientific notation
   * @return their texts, in order
   */
  public static String[] formatMany(double[] values, int width, int decimals) {
    String[] texts = new String[values.length];
    int room = (int) Math.min(FORMAT_CHUNK, (long) values.length * FORMAT_MAX_LENGTH);
    byte[] text = new byte[Math.max(room, FORMAT_MAX_LENGTH)];
    long[] offsets = new long[Math.min(values.length, text.length) + 1];
    for (int done = 0; done < values.length; ) {
      int count = Native.formatMany(values, done, width, decimals, text, offsets);
      for (int i = 0; i < count; ++i) {
        int start = (int) offsets[i];
        texts[done + i] =
            new String(text, start, (int) offsets[i + 1] - start, StandardCharsets.ISO_8859_1);
      }
      done += count;
    }
    return texts;
  }

  /**
   * The version of the native library that runs, as every language reports it.
   *
   * @return such as {@code "1.0.0"}
   */
  public static String version() {
    int v = Native.version();
    return (v / 10000) + "." + (v / 100 % 100) + "." + (v % 100);
  }
}
