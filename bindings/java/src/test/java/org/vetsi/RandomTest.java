package org.vetsi;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.TimeUnit;
import java.util.function.Supplier;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * 20,000 random texts and 20,000 random values and layouts, through the binding and through the
 * C interface of the library itself: vetsi_java_oracle (native/oracle.c, system property
 * vetsi.oracle) answers for the C interface.
 */
class RandomTest {
  static final int COUNT = 20000;
  // Mostly what numbers are made of, some of what breaks them.
  static final String ALPHABET =
      "0123456789012345678901234567890123456789..eE+-   \t\nx,\u00e9\u00a0\u0661";

  @TempDir Path work;

  static String randomText(Random random) {
    StringBuilder text = new StringBuilder();
    int length = random.nextInt(10) == 0 ? 30 + random.nextInt(60) : random.nextInt(16);
    for (int i = 0; i < length; ++i) {
      int pick = random.nextInt(ALPHABET.length() + 1);
      if (pick == ALPHABET.length()) {
        text.append("\ud83d\ude00");
      } else {
        text.append(ALPHABET.charAt(pick));
      }
    }
    return text.toString();
  }

  static String units(String text) {
    StringBuilder hex = new StringBuilder();
    for (int i = 0; i < text.length(); ++i) {
      hex.append(String.format("%04X", (int) text.charAt(i)));
    }
    return hex.toString();
  }

  static Extended randomExtended(Random random) {
    int exponent;
    switch (random.nextInt(6)) {
      case 0:
        exponent = random.nextInt(0x10000);
        break;
      case 1:
        exponent = (random.nextBoolean() ? 0x8000 : 0) | (random.nextBoolean() ? 0x7FFF : 0);
        break;
      default:
        exponent = (random.nextBoolean() ? 0x8000 : 0) | (0x3FFF - 80 + random.nextInt(160));
    }
    long significand = random.nextLong();
    if (random.nextInt(10) != 0) {
      significand |= Long.MIN_VALUE;  // mostly normal numbers
    }
    if (random.nextInt(8) == 0) {
      significand &= 0xFFFFFFFFFFFFF800L;  // a double's value, often
    }
    return Extended.fromBits(exponent, significand);
  }

  static String outcome(Supplier<String> call) {
    try {
      return call.get();
    } catch (InvalidNumericInputException e) {
      return "E 1 " + e.getPosition();
    } catch (OverflowException e) {
      return "E 6 0";
    }
  }

  static String written(Supplier<String> call) {
    try {
      return call.get();
    } catch (InvalidOperationException e) {
      return "E 1";  // the C interface's writing refuses the encodings FormatReal faults on
    }
  }

  static String computed(Supplier<String> call) {
    try {
      return call.get();
    } catch (InvalidOperationException e) {
      return "E 4";
    } catch (ZeroDivideException e) {
      return "E 5";
    } catch (OverflowException e) {
      return "E 6";
    }
  }

  @Test
  void sameAnswersAsTheCInterface() throws Exception {
    Random random = new Random(20261215L);
    List<String> requests = new ArrayList<>();
    List<Supplier<String>> answers = new ArrayList<>();
    for (int i = 0; i < COUNT; ++i) {
      String text = randomText(random);
      requests.add("P " + units(text));
      answers.add(
          () ->
              outcome(() -> Vectors.hex(RealText.parse(text)))
                  + "\t"
                  + outcome(() -> Vectors.hex(RealText.parseFloat(text)))
                  + "\t"
                  + outcome(() -> Vectors.hex(RealText.parseExtended(text))));
    }
    String[] ops = {"+", "-", "*", "/", "r", "s", "c"};
    for (int i = 0; i < COUNT; ++i) {
      int width = random.nextInt(8) == 0 ? random.nextInt(300) - 20 : random.nextInt(30) - 3;
      int decimals = random.nextInt(8) == 0 ? random.nextInt(300) - 40 : random.nextInt(24) - 4;
      Extended x = randomExtended(random);
      Extended y = randomExtended(random);
      double d =
          random.nextBoolean()
              ? Double.longBitsToDouble(random.nextLong())
              : (random.nextDouble() - 0.5) * Math.pow(10, random.nextInt(40) - 20);
      requests.add(String.format("F %d %d %s", width, decimals, Vectors.hex(d)));
      answers.add(() -> RealText.format(d, width, decimals));
      requests.add(String.format("X %d %d %s", width, decimals, Vectors.hex(x)));
      answers.add(() -> written(() -> RealText.format(x, width, decimals)));
      String op = ops[random.nextInt(ops.length)];
      requests.add(String.format("A %s %s %s", op, Vectors.hex(x), Vectors.hex(y)));
      answers.add(() -> computed(() -> arithmetic(op, x, y)));
    }
    List<String> expected = ask(requests);
    assertEquals(requests.size(), expected.size(), "the oracle answered every request");
    int failures = 0;
    StringBuilder report = new StringBuilder();
    for (int i = 0; i < requests.size(); ++i) {
      String got = answers.get(i).get();
      if (!got.equals(expected.get(i)) && ++failures <= 10) {
        report.append(requests.get(i)).append("\n  C: ").append(expected.get(i))
            .append("\n  Java: ").append(got).append('\n');
      }
    }
    assertEquals(0, failures, report.toString());
  }

  static String arithmetic(String op, Extended x, Extended y) {
    switch (op) {
      case "+":
        return Vectors.hex(x.add(y));
      case "-":
        return Vectors.hex(x.subtract(y));
      case "*":
        return Vectors.hex(x.multiply(y));
      case "/":
        return Vectors.hex(x.divide(y));
      case "r":
        return Vectors.hex(x.roundToInteger());
      case "s":
        return Vectors.hex(x.toDouble());
      default:
        return Integer.toString(Integer.signum(x.compareTo(y)));
    }
  }

  /** The oracle's answers, one a request. */
  List<String> ask(List<String> requests) throws IOException, InterruptedException {
    String oracle = System.getProperty("vetsi.oracle");
    assertTrue(oracle != null && Files.isExecutable(Path.of(oracle)),
        "vetsi.oracle names no program: " + oracle);
    Path in = work.resolve("requests.txt");
    Path out = work.resolve("answers.txt");
    Files.write(in, requests, StandardCharsets.US_ASCII);
    Process p = new ProcessBuilder(oracle)
        .redirectInput(in.toFile())
        .redirectOutput(out.toFile())
        .redirectError(ProcessBuilder.Redirect.INHERIT)
        .start();
    assertTrue(p.waitFor(300, TimeUnit.SECONDS), "the oracle did not finish");
    assertEquals(0, p.exitValue(), "the oracle failed");
    return Files.readAllLines(out, StandardCharsets.US_ASCII);
  }
}
