package org.vetsi;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Supplier;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/** Every line of the conformance vectors: the bits and the texts of the C++ library. */
class VectorsTest {
  private static Vectors vectors;

  @BeforeAll
  static void load() throws Exception {
    vectors = Vectors.load();
    assertTrue(vectors.readings.size() > 1000 && vectors.writings.size() > 1000
        && vectors.stores.size() > 100, "the vectors file looks cut short");
  }

  /** What parse, parseExtended and parseFloat give for a text, as the vectors write it. */
  static String[] outcomes(String text) {
    return new String[] {
      outcome(() -> Vectors.hex(RealText.parseExtended(text))),
      outcome(() -> Vectors.hex(RealText.parse(text))),
      outcome(() -> Vectors.hex(RealText.parseFloat(text)))
    };
  }

  static String outcome(Supplier<String> reading) {
    try {
      return reading.get();
    } catch (InvalidNumericInputException e) {
      return "rejected " + e.getPosition() + " " + e.getIndex();
    } catch (OverflowException e) {
      return "overflow";
    }
  }

  @Test
  void readings() {
    for (Vectors.Reading r : vectors.readings) {
      String[] got = outcomes(r.text());
      if (r.position() != 0) {
        String rejected = "rejected " + r.position() + " -1";
        assertArrayEquals(new String[] {rejected, rejected, rejected}, got, r.text());
        continue;
      }
      assertEquals(r.extended(), got[0], r.text());
      assertEquals(r.stored(), got[1], r.text());
      if (r.stored().equals("overflow")) {
        // Beyond a double's range is beyond a float's.
        assertEquals("overflow", got[2], r.text());
      }
    }
  }

  @Test
  void readingsInBulk() {
    List<String> texts = new ArrayList<>();
    List<Double> expected = new ArrayList<>();
    StringBuilder joined = new StringBuilder();
    for (Vectors.Reading r : vectors.readings) {
      if (r.position() == 0 && !r.stored().equals("overflow")) {
        // Each text of the list may end in one line end, which is not part of it.
        String end = texts.size() % 3 == 0 ? "" : texts.size() % 3 == 1 ? "\n" : "\r\n";
        texts.add(r.text() + end);
        expected.add(Double.longBitsToDouble(Long.parseUnsignedLong(r.stored(), 16)));
        joined.append(texts.size() % 2 == 0 ? " \t" : "\r\n").append(r.text());
      }
    }
    double[] want = expected.stream().mapToDouble(Double::doubleValue).toArray();
    assertBits(want, RealText.parseMany(texts));
    assertBits(want, RealText.parseMany(joined.append("  ")));
  }

  private static void assertBits(double[] want, double[] got) {
    assertEquals(want.length, got.length);
    for (int i = 0; i < want.length; ++i) {
      assertEquals(Vectors.hex(want[i]), Vectors.hex(got[i]), "item " + i);
    }
  }

  @Test
  void writings() {
    // The values that are a double's, by their layout, for the bulk writing.
    Map<List<Integer>, List<Double>> values = new HashMap<>();
    Map<List<Integer>, List<String>> texts = new HashMap<>();
    for (Vectors.Writing w : vectors.writings) {
      Extended x = Vectors.extended(w.extended());
      assertEquals(w.text(), RealText.format(x, w.width(), w.decimals()), w.extended());
      double d;
      try {
        d = x.toDouble();
      } catch (ArithmeticException e) {
        continue;
      }
      if (Vectors.hex(Extended.fromDouble(d)).equals(w.extended())) {
        assertEquals(w.text(), RealText.format(d, w.width(), w.decimals()), w.extended());
        if (w.width() == 0 && w.decimals() == -1) {
          assertEquals(w.text(), RealText.format(d));
        }
        List<Integer> layout = List.of(w.width(), w.decimals());
        values.computeIfAbsent(layout, k -> new ArrayList<>()).add(d);
        texts.computeIfAbsent(layout, k -> new ArrayList<>()).add(w.text());
      }
    }
    assertTrue(values.size() > 10, "few doubles among the writings");
    for (Map.Entry<List<Integer>, List<Double>> e : values.entrySet()) {
      double[] many = e.getValue().stream().mapToDouble(Double::doubleValue).toArray();
      assertArrayEquals(
          texts.get(e.getKey()).toArray(new String[0]),
          RealText.formatMany(many, e.getKey().get(0), e.getKey().get(1)),
          e.getKey().toString());
    }
  }

  @Test
  void formatManyPastOneBuffer() {
    // The longest text of a double among the vectors, 20,000 times: more than one buffer of
    // the bulk writing's.
    Vectors.Writing longest = null;
    double value = 0;
    for (Vectors.Writing w : vectors.writings) {
      Extended x = Vectors.extended(w.extended());
      if ((x.signExponent() & 0x7FFF) == 0x7FFF || (longest != null
          && w.text().length() <= longest.text().length())) {
        continue;
      }
      try {
        double d = x.toDouble();
        if (Vectors.hex(Extended.fromDouble(d)).equals(w.extended())) {
          longest = w;
          value = d;
        }
      } catch (ArithmeticException e) {
        // not a double's value
      }
    }
    assertTrue(longest != null && longest.text().length() > 200, "no long text of a double");
    double[] values = new double[20000];
    String[] texts = new String[values.length];
    java.util.Arrays.fill(values, value);
    java.util.Arrays.fill(texts, longest.text());
    assertArrayEquals(texts, RealText.formatMany(values, longest.width(), longest.decimals()));
  }

  @Test
  void floatStores() {
    int checked = 0;
    for (Vectors.Store s : vectors.stores) {
      boolean overflow = s.floatBits().equals("overflow");
      if (!overflow) {
        // The float's own text, written as the double of the same value, reads back to it.
        float f = Float.intBitsToFloat(Integer.parseUnsignedInt(s.floatBits(), 16));
        String own = RealText.format(f, 26, -1);
        assertEquals(s.floatBits(), Vectors.hex(RealText.parseFloat(own)), own);
      }
      // Eighteen digits pin few extended values; where the text reads back to this one, its
      // float is the store's.
      Extended x = Vectors.extended(s.extended());
      String text = RealText.format(x, 26, -1);
      if (Vectors.hex(RealText.parseExtended(text)).equals(s.extended())) {
        if (overflow) {
          assertThrows(OverflowException.class, () -> RealText.parseFloat(text), text);
        } else {
          assertEquals(s.floatBits(), Vectors.hex(RealText.parseFloat(text)), text);
        }
        ++checked;
      }
    }
    assertTrue(checked > 0, "no float store's text read back to its value");
  }

  @Test
  void emptyBulkCalls() {
    assertEquals(0, RealText.parseMany(List.of()).length);
    assertEquals(0, RealText.parseMany(" \t\r\n ").length);
    assertEquals(0, RealText.parseMany("").length);
    assertEquals(0, RealText.formatMany(new double[0], 8, 3).length);
    assertThrows(InvalidNumericInputException.class, () -> RealText.parseMany(List.of("")));
  }
}
